#pragma once

#include "CConsoleRecording.h"

#include <vector>

// Registers the Google Benchmark cases: presenting the game's steady frames (`recording`
// entries first to last) and decoding bursts of key input. The recording must outlive the run.
void RegisterMicrobenchmarks(const std::vector<CConsoleFrame>& recording, int first, int last);
