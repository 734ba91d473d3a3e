#pragma once

#include "CFrameEncoder.h"

#include <functional>
#include <memory>
#include <vector>

// What one recorded frame cost an encoder: the write() calls and bytes that reached the
// terminal, and the CPU time from the frame's first console call to the end of its Show.
struct CFrameCost {
    long long writes = 0;
    long long bytes = 0;
    double cpuUs = 0;
};

using CEncoderMaker = std::function<std::unique_ptr<CFrameEncoder>(int fd)>;

// Plays the recorded frames through an encoder made on a fresh 80x25 pseudo-terminal; one cost
// per frame.
std::vector<CFrameCost> Replay(const std::vector<CConsoleFrame>& frames, const CEncoderMaker& make);
