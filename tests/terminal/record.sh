#!/bin/sh
# Runs a program in the foreground of the terminal this shell is on and records in DIR what a
# test needs to judge how it left the terminal: the terminal's modes before ("before") and
# after ("after") as `stty -g` gives them, the program's process id ("pid") and its exit status
# ("status"). Then it prints "recorded", without a line feed so that nothing scrolls, in
# whatever colours the terminal is left in, and waits to be ended, so that the terminal stays
# open for inspection.
#
# Usage: record.sh DIR STDOUT PROGRAM [ARGUMENT...]
#   STDOUT  "-": the terminal; "broken-pipe": a pipe whose reader has gone; else a file name.
dir=$1
out=$2
shift 2

# Ctrl+C and Ctrl+\ reach this shell too: a handler keeps it alive to record. A handler, not
# an ignored signal, since an ignored signal would be inherited by the program.
trap : INT QUIT
# The tests end the program by SIGQUIT and SIGSEGV: no core files.
ulimit -c 0

# The program's standard error is the terminal; this shell's own messages ("Terminated" and
# the like, written while the command's own redirections are in force) go to a file, so that
# the screen shows only what the program left there.
exec 7>&2 2>"$dir/messages"
run() {
    sh -c 'echo $$ > "$0"; exec "$@" 2>&7 7>&-' "$dir/pid" "$@"
}

stty -g > "$dir/before"
case $out in
-)
    run "$@"
    ;;
broken-pipe)
    # Both ends are opened, then the reading one closed: every write fails with EPIPE.
    mkfifo "$dir/fifo"
    exec 3<>"$dir/fifo" 4>"$dir/fifo" 3<&-
    run "$@" >&4 4>&-
    ;;
*)
    run "$@" > "$out"
    ;;
esac
echo $? > "$dir/status.tmp"
stty -g > "$dir/after"
mv "$dir/status.tmp" "$dir/status"
printf recorded
exec sleep 3600
