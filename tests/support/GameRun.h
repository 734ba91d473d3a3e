#pragma once

#include "CVirtualTerminal.h"

#include <optional>
#include <string>
#include <vector>

// Plays the real game on a virtual terminal in a UTF-8 locale until it ends by itself (true)
// or the script ends it (false).
bool PlayGame(CVirtualTerminal& terminal);

// What the status bar of a screen says.
struct CStatus {
    int ballX = -1;
    int ballY = -1;
    int padX = -1;
    int padY = -1;
    int playerScore = -1;
    int computerScore = -1;
    std::string cheat;  // the cheat field as shown, "cheat on  " or "cheat off  "
};
CStatus ReadStatus(const CVtScreen& screen);

// The rows of a column that hold a bright white solid cell: a pad or the ball.
std::vector<int> SolidRows(const CVtScreen& screen, int column);

// The solid bright white cells of the court outside the pads' columns, as (x, y).
std::vector<std::pair<int, int>> BallCells(const CVtScreen& screen);

// Virtual time at which frame n (from 1) of a game starts, when the introduction box was
// closed at time 0 and no other box opened.
constexpr long long FrameStart(int frame) { return 50LL * (frame - 1); }
