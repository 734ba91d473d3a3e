#!/usr/bin/env bash
# Prints the screen of the real game in play, as an 80x25 terminal shows it: runs the built
# game in a private tmux server, closes the introduction box with Space and captures the pane
# in the frame whose status bar shows the ball at column 40 after one return from each side.
# The game plays the same way every time it is left alone, so every run prints the same
# screen, until the game itself changes.
# Usage: tools/capture-screen.sh [-e] [BUILD_DIR]   (-e: keep the colours, as SGR sequences;
# BUILD_DIR: build/game, the Play command's, unless given)
set -euo pipefail
colours=()
if [[ ${1:-} == -e ]]; then
  colours=(-e)
  shift
fi
game=$(realpath "${1:-build/game}/paddle")
[[ -x $game ]] || { echo "no game at $game: build it first" >&2; exit 1; }

server=paddle-capture-$$
trap 'tmux -L "$server" kill-server 2>/dev/null || true' EXIT
tmux -L "$server" -f /dev/null new-session -d -x 80 -y 25 "env LC_ALL=C.UTF-8 $(printf '%q' "$game")"
tmux -L "$server" set -s escape-time 0

plain() { sed 's/\x1b\[[0-9;]*m//g'; }
# Polls the pane, every few milliseconds for at most `seconds`, until its text has all the
# patterns; prints that very capture.
capture_when() {
  local seconds=$1 screen pattern
  shift
  local deadline=$((SECONDS + seconds))
  while ((SECONDS < deadline)); do
    screen=$(tmux -L "$server" capture-pane -p "${colours[@]}")
    for pattern in "$@"; do
      plain <<<"$screen" | grep -qF -- "$pattern" || continue 2
    done
    printf '%s\n' "$screen"
    return 0
  done
  echo "the game never showed: $*" >&2
  return 1
}

capture_when 10 'Player vs. Computer' >/dev/null
tmux -L "$server" send-keys Space
capture_when 30 'ball  X=40,' 'Your Score:       10 ' 'Computers Score:  10 '
