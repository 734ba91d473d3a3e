#pragma once

#include "CVtScreen.h"

#include <cstddef>
#include <vector>

// The game played over a slow link on virtual time (CVirtualTerminal with a CVirtualLink): Space
// once the introduction box is on the screen; from then Tab at 5, 15 and 25 s and again a second
// later each time (the cheat mode off only while the ball is far from the pad, so that the game
// goes the same way whatever the link), and Esc at 32 s.
inline constexpr long long linkTabTimes[] = {5000, 6000, 15000, 16000, 25000, 26000};
inline constexpr long long linkEscAt = 32000;

struct CLinkRun {
    long long mostBehindMs = 0;    // from 10 s to the end, how long the screen showed a state the game had left
    double framesPerSecond = 0;    // from 10 s to 30 s, frames whose last byte reached the screen
    std::vector<long long> keyMs;  // each Tab to the screen; -1 for one that never reached it
    long long spaceAt = -1;        // when the introduction box was on the screen
    CVtScreen finalScreen{0, 0};   // once the link has brought everything
    bool restored = false;
};

// `holds`: 0 for a link that holds any number of bytes on the way; `answers`: whether the
// terminal answers cursor position requests.
CLinkRun PlayOverALink(int bytesPerSecond, std::size_t holds, bool answers);

// The median of the times from Tab to the screen.
long long MedianKeyMs(std::vector<long long> keyMs);
