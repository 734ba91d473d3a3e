#pragma once

#include "GameRun.h"
#include "GameScreen.h"

#include <string>
#include <vector>

// Bytes typed at a virtual time (ms).
struct CKeyAt {
    long long at;
    std::string bytes;
};

// Types the keys, plays the game on the terminal and checks what holds for every game, whatever
// the keys: the terminal shows exactly the console's buffer at every frame and at every wait for
// a key, it receives no sequence it does not know, and the keys that raise signals are off while
// the game waits for a key and on again afterwards. True when the game ended by itself.
bool PlayChecked(CVirtualTerminal& terminal, const std::vector<CKeyAt>& keys);

// The screen during the sleep of frame n, counting from 1.
const CVtScreen& ShownIn(const CVirtualTerminal& terminal, int frame);

// The status bar as frame n leaves it: PrintStatus ends a frame, so it shows on the next
// frame's screen, or on the last screen when no later frame reached its sleep.
CStatus StatusAfter(const CVirtualTerminal& terminal, int frame);

// The ball and both pads where Draw puts them, and nothing else off the court.
void ExpectDrawn(const CVtScreen& screen, int ballX, int ballY, int padY, int cpuPadY);
