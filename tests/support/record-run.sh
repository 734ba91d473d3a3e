#!/bin/sh
# Runs a program in the foreground of the terminal this script is started on, in DIR, and
# records in DIR what a test needs to judge how it left the terminal:
#   term         the terminal's TERM
#   before       the terminal's modes before the program, as `stty -g` gives them
#   wrapper.pid  this script's process id: it leads the process group the program runs in
#   pid          the program's process id, written as the program starts
#   after        the terminal's modes after the program
#   status       the program's exit status as the shell reports it (128 + n for signal n),
#                written last
#   messages     this shell's own messages ("Terminated" and the like), kept off the screen
#
# Usage: record-run.sh DIR STDOUT END PROGRAM [ARGUMENT...]
#   STDOUT  "-": the terminal; "broken-pipe": a pipe whose reader has gone; "stalled-pipe": a
#           pipe whose reader never reads; "closed": none; else a file name, relative to DIR.
#   END     "exit": end once recorded. "hold": then print "recorded", without a line feed so
#           that nothing scrolls, in whatever colours the terminal is left in, and wait to be
#           ended, so that the terminal stays open for inspection.
dir=$1
out=$2
end=$3
shift 3
cd "$dir" || exit

# Ctrl+C and Ctrl+\ reach this shell too: a handler keeps it alive to record. A handler, not
# an ignored signal, since an ignored signal would be inherited by the program.
trap : INT QUIT
# The tests end the program by SIGQUIT and SIGSEGV: no core files.
ulimit -c 0

# The program's standard error is the terminal; this shell's own messages, written while the
# command's own redirections are in force, go to a file, so that the screen shows only what the
# program left there.
exec 7>&2 2>"$dir/messages"
run() {
    sh -c 'echo $$ > "$0"; exec "$@" 2>&7 7>&-' "$dir/pid" "$@"
}

echo $$ > "$dir/wrapper.pid"
echo "$TERM" > "$dir/term"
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
stalled-pipe)
    # This shell holds the reading end open and never reads.
    mkfifo "$dir/fifo"
    exec 3<>"$dir/fifo"
    run "$@" >&3
    ;;
closed)
    run "$@" >&-
    ;;
*)
    run "$@" > "$out"
    ;;
esac
echo $? > "$dir/status.tmp"
stty -g > "$dir/after"
mv "$dir/status.tmp" "$dir/status"
if [ "$end" = hold ]; then
    printf recorded
    exec sleep 3600
fi
