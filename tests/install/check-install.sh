#!/usr/bin/env bash
# Installs the build into a fresh prefix, as a player would, with --strip as the README says,
# and checks what lands there: the game in games, stripped, which starts and ends with Esc and
# status 0; its manual page in section 6, which groff and man render without a single warning,
# and which man finds by the game's name once the prefix's games is on PATH; its copyright and
# changelog in share/doc/paddle.
# Usage: check-install.sh CMAKE BUILD_DIR [CONFIG]
set -euo pipefail
cmake=$1
build=$2
config=${3:-}

work=$(mktemp -d)
server=paddle-install-$$
trap 'tmux -L "$server" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Polls (every 50 ms, for at most 10 s) until the command succeeds.
wait_until() {
  for _ in $(seq 200); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}

prefix=$work/prefix
"$cmake" --install "$build" --prefix "$prefix" --strip ${config:+--config "$config"} >/dev/null
game=$prefix/games/paddle
page=$prefix/share/man/man6/paddle.6
[[ -x $game ]] || fail "no program at games/paddle"
[[ -f $page ]] || fail "no manual page at share/man/man6/paddle.6"
for file in copyright changelog; do
  [[ -f $prefix/share/doc/paddle/$file ]] || fail "no $file in share/doc/paddle"
done
[[ $(file -b "$game") == *", stripped"* ]] || fail "the installed game is not stripped: $(file -b "$game")"

# With the prefix's games on PATH, as for an install into ~/.local, the shell finds the game and
# man its page, which man-db looks for in share/man beside each directory of PATH.
found=$(unset MANPATH; PATH=$prefix/games:/usr/bin:/bin; command -v paddle; man -w paddle) || fail "man finds no page for paddle"
[[ $found == "$game"$'\n'"$page" ]] || fail "found by PATH: $found, not $game and $page"

# The installed game runs: the introduction box comes up, Esc closes it and ends the game.
tmux -L "$server" -f /dev/null new-session -d -x 80 -y 25 \
  "$(printf '%q' "$game"); echo \$? > $(printf '%q' "$work/status")"
tmux -L "$server" set -s escape-time 0
shows_intro() { tmux -L "$server" capture-pane -p 2>/dev/null | grep -q 'Player vs. Computer'; }
wait_until shows_intro || fail "the installed game showed no introduction box"
tmux -L "$server" send-keys Escape
wait_until test -s "$work/status" || fail "the installed game did not end on Esc"
[[ $(cat "$work/status") == 0 ]] || fail "the game ended on Esc with status $(cat "$work/status")"

# groff with every warning on, output thrown away: nothing may be said.
warnings=$(groff -man -ww -z "$page" 2>&1) || fail "groff failed on the page: $warnings"
[[ -z $warnings ]] || fail "groff warns about the page: $warnings"

# man renders it as a reader sees it, with its warnings on standard error; in the C locale,
# which is always there, so that no complaint about a missing locale counts as a warning.
LC_ALL=C MANWIDTH=80 man --warnings -l "$page" >"$work/page.txt" 2>"$work/man.err" || fail "man -l failed: $(cat "$work/man.err")"
[[ ! -s $work/man.err ]] || fail "man warns about the page: $(cat "$work/man.err")"
grep -q '^NAME$' "$work/page.txt" || fail "the rendered page has no NAME section"
grep -Eq '^ +paddle +- +ball-and-paddle +game' "$work/page.txt" || fail "the rendered page has no NAME line for paddle"
echo "installed into $prefix: games/paddle runs and ends with 0, share/man/man6/paddle.6 renders clean"
