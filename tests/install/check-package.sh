#!/usr/bin/env bash
# Builds the Debian package from the build directory and checks what a Debian user gets: the
# game in /usr/games, as Debian puts games, the manual page gzip-compressed in man6 and byte for
# byte the page of the source, checksums that match the files, section games, the project's
# maintainer whoever builds it, and dependencies on nothing but the C and C++ runtime.
# Usage: check-package.sh CPACK BUILD_DIR SOURCE_PAGE MAINTAINER
set -euo pipefail
cpack=$1
build=$2
source_page=$3
maintainer=$4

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
grep -Eq '^-rw-r--r-- .* \./usr/share/man/man6/paddle\.6\.gz$' <<<"$contents" ||
  fail "no usr/share/man/man6/paddle.6.gz in: $contents"
! grep -Eq 'man6/paddle\.6$' <<<"$contents" || fail "the manual page is packed uncompressed too"

dpkg-deb -x "$deb" "$work/root"
dpkg-deb -e "$deb" "$work/control"
zcat "$work/root/usr/share/man/man6/paddle.6.gz" | cmp -s - "$source_page" ||
  fail "the packed page is not the source's paddle.6"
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
echo "$(basename "$deb"): usr/games/paddle, man6/paddle.6.gz, Depends: $depends"
