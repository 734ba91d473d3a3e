#!/usr/bin/env bash
# The README's recipe for serving the game over SSH, on a machine where the system's sshd has not
# run since it started (nothing has made sshd's privilege separation folder, /run/sshd): in a
# mount namespace of its own, whose /run is empty, `sshd -t` with doc/paddle_sshd_config fails
# for the missing folder, and passes once the README's `mkdir -p -m 0755 /run/sshd` has made it.
# The machine's own /run is left as it is. Needs root, as the recipe does: skipped (status 77)
# without it, or without sshd, except in CI (CI=true).
# Usage: check-sshd-recipe.sh CONFIG
set -euo pipefail
config=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
skip() {
  [[ ${CI:-} != true ]] || fail "$*"
  echo "skipped: $*"
  exit 77
}
[[ $(id -u) == 0 ]] || skip "the recipe runs sshd as root, and so does its check"
[[ -x /usr/sbin/sshd ]] || skip "no /usr/sbin/sshd (Debian: openssh-server)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck disable=SC2016 # expanded by the shell in the namespace
unshare -m bash -c '
  set -u
  mount -t tmpfs tmpfs /run || exit 2
  /usr/sbin/sshd -t -f "$2" >"$1/before" 2>&1 && exit 3
  mkdir -p -m 0755 /run/sshd
  /usr/sbin/sshd -t -f "$2" >"$1/after" 2>&1 || exit 4
' check "$work" "$config" && status=0 || status=$?
case $status in
  0) ;;
  2) fail "no mount namespace with a /run of its own" ;;
  3) fail "sshd -t passed without /run/sshd: the README's recipe says more than it must" ;;
  4) fail "sshd -t failed once /run/sshd was made: $(cat "$work/after")" ;;
  *) fail "the namespace's check ended with $status" ;;
esac
grep -q 'Missing privilege separation directory: /run/sshd' "$work/before" ||
  fail "without /run/sshd, sshd -t said: $(cat "$work/before")"
echo "sshd -t -f $config: refused without /run/sshd ($(cat "$work/before")), passes once it is made"
