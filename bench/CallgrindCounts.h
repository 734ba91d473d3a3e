#pragma once

#include "CVtScreen.h"

#include <string>
#include <vector>

// What each frame of a program costs in instructions and system calls, counted by valgrind's
// callgrind: the same counts on every run of the same binary, whatever else the machine does.
struct CFrameCounts {
    std::string failure;  // empty where the run and its counts went as they should
    // Per steady frame: from one call of the frame function to the next, so that each holds one
    // whole frame, its wait included.
    std::vector<double> instructions;
    std::vector<double> systemCalls;
};

// Whether valgrind is there to count with.
bool CanCount();

// Runs `command` under callgrind in the benchmark's terminal (RunInTerminal, `frames` frames),
// cutting its counts at every call of the function named `frameFunction` (callgrind's pattern of
// a demangled name). The system calls leave out the clock's (clock_gettime and the like): valgrind
// makes system calls of them, where the vDSO answers them without one.
CFrameCounts CountFrames(const std::vector<std::string>& command, const std::string& frameFunction, int frames,
                         const CVtScreen& intro);
