#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// What /proc tells of a process: the one reader of it, for the tests and the benchmarks alike.

// The fields of /proc/PID/stat from the state on, numbered as proc(5) numbers them (3 the
// state, 4 the parent, 7 the controlling terminal, 8 its foreground process group, 14 and 15
// the CPU time); empty once the process is gone.
std::vector<std::string> ProcessStat(pid_t pid);
long long ProcessStatNumber(pid_t pid, int field);
// The process's state letter (R, S, T, Z, ...), or 0 once it is gone.
char ProcessState(pid_t pid);
// Whether the process has ended (gone, or a zombie waiting to be reaped).
bool ProcessEnded(pid_t pid);
// The process's resident memory in KiB; -1 when it is gone.
long long ResidentKib(pid_t pid);
// Its proportional share of it: each page shared with other processes counted in part, as
// many times smaller as processes share it; -1 when it is gone.
long long ProportionalKib(pid_t pid);
// The CPU time its main thread has used, in nanoseconds; -1 when it is gone.
long long CpuNanoseconds(pid_t pid);
// A process's or a thread's write() calls and the bytes they wrote, as the kernel counts them
// (syscw and wchar in /proc/.../io): exact whatever a terminal makes of the bytes; -1 each when
// the process is gone.
struct CWriteCounts {
    long long calls = 0;
    long long bytes = 0;
};
CWriteCounts ProcessWriteCounts(pid_t pid);
// The calling thread's own.
CWriteCounts ThreadWriteCounts();
// The process's arguments, the program's name first; empty once it is gone.
std::vector<std::string> ProcessArguments(pid_t pid);
// Every process the given one has started, and those they started, that is still there.
std::vector<pid_t> Descendants(pid_t pid);
// Every process whose first argument, the name it was started by, is `program`.
std::vector<pid_t> ProcessesStartedAs(const std::string& program);
