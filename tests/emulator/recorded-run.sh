#!/bin/sh
# Runs a command on the terminal this script is started on and records, in DIR, what a test
# needs to judge it: the terminal's TERM and modes before and after, and the exit status.
# The command runs in DIR. Usage: recorded-run.sh DIR COMMAND [ARGUMENTS...]
dir=$1
shift
cd "$dir" || exit
# A handler, not an ignored signal: an ignored signal would be inherited by the command, and
# Ctrl+C must end the command, not this script.
trap : INT QUIT TERM HUP
echo $$ > "$dir/wrapper.pid"
echo "$TERM" > "$dir/term"
stty -g > "$dir/stty.before"
: > "$dir/started"
"$@"
status=$?
stty -g > "$dir/stty.after"
echo $status > "$dir/status.tmp" && mv "$dir/status.tmp" "$dir/status"
