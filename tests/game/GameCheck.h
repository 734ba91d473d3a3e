#pragma once

#include "GameRun.h"
#include "GameScreen.h"

#include <string_view>

// Plays the game on the terminal and checks what holds for every game, whatever the keys: the
// terminal shows exactly the console's buffer at every frame and at every wait for a key, it
// receives no sequence it does not know, and the keys that raise signals are off while the
// game waits for a key and on again afterwards. True when the game ended by itself.
bool PlayChecked(CVirtualTerminal& terminal);

// The screen during the sleep of frame n, counting from 1.
const CVtScreen& ShownIn(const CVirtualTerminal& terminal, int frame);

// The status bar as frame n leaves it: PrintStatus ends a frame, so it shows on the next
// frame's screen, or on the last screen when no later frame reached its sleep.
CStatus StatusAfter(const CVirtualTerminal& terminal, int frame);

// The ball and both pads where Draw puts them, and nothing else off the court: every other
// cell outside the top wall and the status bar is blank.
void ExpectDrawn(const CVtScreen& screen, int ballX, int ballY, int padY, int cpuPadY);

// The cells from (x, y) show `text` in the colours given; a space shows only its background.
void ExpectText(const CVtScreen& screen, int x, int y, std::u32string_view text, int foreground, int background);

// Every cell of columns left to right and rows top to bottom, both included, is blank on black.
void ExpectBlank(const CVtScreen& screen, int left, int top, int right, int bottom);
