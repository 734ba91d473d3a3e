#!/usr/bin/env bash
# Builds the Debian package from the build directory and checks what a Debian user gets: the
# game in /usr/games, as Debian puts games, stripped; the manual page in man6, the copyright and
# the changelog in /usr/share/doc/paddle, each byte for byte the source's, the page and the
# changelog compressed as Debian's tools compress them; checksums that match the files, section
# games, the version of the changelog's latest entry, the project's maintainer whoever builds it,
# and dependencies on nothing but the C and C++ runtime. Then lintian, which fails it on any tag
# of the levels it is given (error,warning,info,pedantic, say), and shows every tag it finds,
# pedantic and experimental ones too. Where lintian is not installed the test is skipped
# (status 77) after the other checks, or fails in CI (CI=true).
# Usage: check-package.sh CPACK BUILD_DIR SOURCE_DIR MAINTAINER LINTIAN_FAILS_ON
set -euo pipefail
cpack=$1
build=$2
doc=$3/doc
maintainer=$4
lintian_fails_on=$5

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Built by someone whose name and address the packaging tools could pick up: the package still
# names the project's maintainer.
DEBFULLNAME="Someone Else" DEBEMAIL=someone@elsewhere.invalid EMAIL=someone@elsewhere.invalid \
  "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$work/cpack.log")"
debs=("$work"/out/*.deb)
[[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || fail "cpack made no single .deb: ${debs[*]}"
deb=${debs[0]}

contents=$(dpkg-deb -c "$deb")
grep -Eq '^-rwxr-xr-x .* \./usr/games/paddle$' <<<"$contents" || fail "no executable usr/games/paddle in: $contents"
for file in usr/share/man/man6/paddle.6.gz usr/share/doc/paddle/copyright usr/share/doc/paddle/changelog.gz; do
  grep -Eq "^-rw-r--r-- .* \./${file//./\\.}\$" <<<"$contents" || fail "no $file in: $contents"
done
! grep -Eq 'man6/paddle\.6$|doc/paddle/changelog$' <<<"$contents" || fail "a file is packed uncompressed too: $contents"

dpkg-deb -x "$deb" "$work/root"
dpkg-deb -e "$deb" "$work/control"
[[ $(file -b "$work/root/usr/games/paddle") == *", stripped"* ]] || fail "the packed game is not stripped"
# The packed file, uncompressed, is the source's: compare SOURCE PACKED.
same() {
  local packed=$work/root/$2
  if [[ $packed == *.gz ]]; then zcat "$packed"; else cat "$packed"; fi | cmp -s "$1" - ||
    fail "the packed $2 is not the source's $1"
}
same "$doc/paddle.6" usr/share/man/man6/paddle.6.gz
same "$doc/changelog" usr/share/doc/paddle/changelog.gz
same "$doc/copyright" usr/share/doc/paddle/copyright
(cd "$work/root" && md5sum --quiet -c "$work/control/md5sums") || fail "md5sums do not match the packed files"

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == paddle ]] || fail "package name: $(field Package)"
[[ $(field Section) == games ]] || fail "section: $(field Section)"
[[ $(field Maintainer) == "$maintainer" ]] || fail "maintainer: $(field Maintainer), not $maintainer"
[[ -n $(field Description) ]] || fail "no description"
depends=$(field Depends)
[[ -n $depends ]] || fail "no dependencies computed"
for dependency in $(sed -E 's/\([^)]*\)//g; s/[,|]/ /g' <<<"$depends"); do
  case $dependency in
    libc6 | libgcc-s1 | libstdc++6) ;;
    *) fail "depends on $dependency (Depends: $depends)" ;;
  esac
done
# The changelog's latest entry is this version's: "paddle (VERSION) DISTRIBUTION; urgency=...".
latest=$(head -n 1 "$doc/changelog")
[[ $latest == "paddle ($(field Version)) "* ]] || fail "the changelog's latest entry, $latest, is not version $(field Version)"

if ! command -v lintian >/dev/null; then
  [[ ${CI:-} != true ]] || fail "lintian is not installed (Debian: lintian)"
  echo "lintian is not installed (Debian: lintian): the package is not linted"
  exit 77
fi
# As root lintian says that it should not run as root: that line is no tag.
lintian --fail-on "$lintian_fails_on" --display-info --pedantic --display-experimental "$deb" >"$work/lintian.log" 2>&1 ||
  fail "lintian: $(grep -v 'running with root privileges' "$work/lintian.log")"
tags=$(grep -Ec '^[EWIPXO]: ' "$work/lintian.log" || true)
echo "$(basename "$deb"): usr/games/paddle, man6/paddle.6.gz, doc/paddle/copyright and changelog.gz, Depends: $depends;" \
  "lintian (failing on $lintian_fails_on) found $tags tags"
grep -E '^[EWIPXO]: ' "$work/lintian.log" || true
