#pragma once

#include <chrono>
#include <functional>
#include <thread>

// Polls the condition every 20 ms until it holds (true) or the timeout passes (false): tests
// wait for what a program shows or records, never a fixed time.
inline bool PollUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}
