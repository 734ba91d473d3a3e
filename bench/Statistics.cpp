/*
 * Reads clocks in microseconds or milliseconds and sums up samples of measurements. Percentile and
 * Median reorder their values, so they work on copies and leave the caller's sample as it was.
 */
#include "Statistics.h"

#include <algorithm>
#include <cmath>
#include <numeric>

double ClockUs(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

double NowMs()
{
    return ClockUs(CLOCK_MONOTONIC) / 1e3;
}
double ThreadCpuUs()
{
    return ClockUs(CLOCK_THREAD_CPUTIME_ID);
}

// The nearest-rank percentile.
double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    const auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size())));
    // Ranks count from 1: 50 values at 0.95 give rank 48, index 47. The clamp lets a fraction of 0
    // take the smallest value.
    const auto index = std::clamp<std::size_t>(rank, 1, values.size()) - 1;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index), values.end());
    return values[index];
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Four values give middle 2, so the elements at 1 and 2 are averaged.
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double Mean(const std::vector<double>& values)
{
    if (values.empty())
        return 0;
    // Starting from 0.0 keeps the sum a double; an int 0 would truncate at each step.
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

double Minimum(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

double Maximum(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}
