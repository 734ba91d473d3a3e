#!/usr/bin/env bash
# Prints the screen of the real game in play, as an 80x25 terminal shows it: runs the built
# game in a private tmux server, closes the introduction box with Space and captures the pane
# in the frame whose status bar shows the ball at column 40 after one return from each side.
# The game plays the same way every time it is left alone, so every run prints the same
# screen, until the game itself changes.
# With -r it prints a recording of a few seconds of play instead, in colour: every screen the
# pane shows from the introduction box on, each after a line of a form feed and the milliseconds
# since the first, and a last such line when the recording ends. The introduction box stays 1.5 s,
# then the cheat mode plays until each side has returned the ball once, and a second more.
# The game runs with TERM=linux, the Linux console's type, whose own full block fills its cell:
# there the game draws its solid cells with that glyph, which the text shows, where in tmux's own
# type it draws them as spaces in their colour, which look the same and a text capture shows as
# spaces.
# Usage: tools/capture-screen.sh [-e | -r] [BUILD_DIR]   (-e: keep the colours, as SGR sequences;
# BUILD_DIR: build/game, the Play command's, unless given)
set -euo pipefail
colours=()
recording=false
case ${1:-} in
-e)
  colours=(-e)
  shift
  ;;
-r)
  recording=true
  shift
  ;;
esac
game=$(realpath "${1:-build/game}/paddle")
[[ -x $game ]] || { echo "no game at $game: build it first" >&2; exit 1; }

server=paddle-capture-$$
trap 'tmux -L "$server" kill-server 2>/dev/null || true' EXIT
tmux -L "$server" -f /dev/null new-session -d -x 80 -y 25 "env LC_ALL=C.UTF-8 TERM=linux $(printf '%q' "$game")"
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

# Prints, until `seconds` pass or the pane's text has the pattern, every screen the pane shows
# that differs from the last one printed, each after a form feed and the milliseconds since the
# recording began.
last=
record() {
  local seconds=$1 pattern=${2:-} screen
  local deadline=$((${EPOCHREALTIME/./} + seconds * 1000000))
  while ((${EPOCHREALTIME/./} < deadline)); do
    screen=$(tmux -L "$server" capture-pane -p -e)
    [[ $screen != "$last" ]] || continue
    printf '\f%d\n%s\n' $(((${EPOCHREALTIME/./} - started) / 1000)) "$screen"
    last=$screen
    [[ -z $pattern || $(plain <<<"$screen") != *"$pattern"* ]] || return 0
  done
  [[ -z $pattern ]] || { echo "the game never showed: $pattern" >&2; return 1; }
}

if $recording; then
  capture_when 10 'Player vs. Computer' >/dev/null
  started=${EPOCHREALTIME/./}
  record 1 'Player vs. Computer'
  sleep 1.5
  tmux -L "$server" send-keys Space
  record 30 'Your Score:       10 '
  record 1
  printf '\f%d\n' $(((${EPOCHREALTIME/./} - started) / 1000))
  exit
fi

capture_when 10 'Player vs. Computer' >/dev/null
tmux -L "$server" send-keys Space
capture_when 30 'ball  X=40,' 'Your Score:       10 ' 'Computers Score:  10 '
