#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// A process's or thread's write() calls and the bytes they wrote, as the kernel counts them
// (syscw and wchar in /proc/.../io): exact whatever the terminal makes of the bytes.
struct CWriteCounts {
    long long calls = 0;
    long long bytes = 0;
};
CWriteCounts ReadWriteCounts(const std::string& ioPath);
inline CWriteCounts ProcessWriteCounts(pid_t pid)
{
    return ReadWriteCounts("/proc/" + std::to_string(pid) + "/io");
}
inline CWriteCounts ThreadWriteCounts()
{
    return ReadWriteCounts("/proc/thread-self/io");
}

// Milliseconds on the monotonic clock.
double NowMs();
// CPU time the calling thread has used, in microseconds.
double ThreadCpuUs();

// Order statistics of a sample; each is 0 for an empty one.
double Median(std::vector<double> values);
double Mean(const std::vector<double>& values);
double Percentile(std::vector<double> values, double fraction);
double Minimum(const std::vector<double>& values);
double Maximum(const std::vector<double>& values);
