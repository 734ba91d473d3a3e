#!/bin/sh
# Draws what the pixel tests judge of the game's court in an 80x25 terminal, in one of two ways,
# and waits to be ended, so that the harness can be checked against a known picture:
#   spaces  every solid cell a space in the background of its colour (bright white 107, blue
#           44), and a steady underline cursor asked for (DECSCUSR 4): what the harness must
#           see as unbroken runs and an underline;
#   glyphs  every solid cell the full block U+2588 in the foreground of its colour, and no cursor
#           shape asked for: the way the game draws today.
# The top wall on columns 6 to 74 of row 0, the status bar's first column on rows 22 and 23, the
# player's pad on rows 10 to 13 of column 5, the computer's on rows 12 to 15 of column 75, and the
# cursor right of the foot of the computer's pad, in bright white on black, where the game leaves
# it after a frame.
#
# Usage: court-fixture.sh spaces|glyphs
case $1 in
spaces)
    wall='\033[44m \033[40m'
    pad='\033[107m \033[40m'
    printf '\033[4 q'
    ;;
glyphs)
    wall='\033[34m\342\226\210\033[97m'
    pad='\342\226\210'
    ;;
*)
    echo "usage: $0 spaces|glyphs" >&2
    exit 2
    ;;
esac
# Rows and columns count from 1 here.
printf '\033[0;97;40m\033[2J\033[1;7H'
column=7
while [ $column -le 75 ]; do
    printf "$wall"
    column=$((column + 1))
done
for row in 23 24; do
    printf "\033[${row};7H$wall"
done
for row in 11 12 13 14; do
    printf "\033[${row};6H$pad"
done
for row in 13 14 15 16; do
    printf "\033[${row};76H$pad"
done
printf '\033[16;77H'
exec sleep 3600
