#pragma once

#include <ctime>
#include <vector>

// The benchmarks' clocks, and the order statistics of what they measure.

// Microseconds on the given clock: the monotonic one, the boot time, a process's CPU clock.
double ClockUs(clockid_t clock);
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
