#pragma once

#include "CTmux.h"
#include "CVtScreen.h"

#include <string>
#include <utility>
#include <vector>

// What the game shows on a terminal's screen, read back: the status bar, the pads and the ball.

// The ANSI colours in which a terminal shows the game's attributes.
namespace ansi {
constexpr int black = 0;
constexpr int red = 1;
constexpr int blue = 4;
constexpr int brightWhite = 15;
}  // namespace ansi

// The solid block that draws the walls, the pads and the ball, in UTF-8.
constexpr const char* solidBlock = "\u2588";

// A tmux pane's cells, a vector a row.
using CCells = std::vector<std::vector<CTmux::CCell>>;

// `count` cells of a row of UTF-8 text from column x on, a character a cell.
std::string Columns(const std::string& row, int x, int count);

// What the status bar says; -1 for a number that is not there.
struct CStatus {
    int ballX = -1;
    int ballY = -1;
    int padX = -1;
    int padY = -1;
    int playerScore = -1;
    int computerScore = -1;
    std::string cheat;  // the cheat field's eleven cells as shown, "cheat off  " say
};
// The status bar in rows 22 and 23 of a screen's text, a UTF-8 string a row; nothing found on
// a screen of fewer rows.
CStatus ReadStatus(const std::vector<std::string>& rows);
CStatus ReadStatus(const CVtScreen& screen);

// The rows of a column that hold a bright white solid cell: a pad or the ball.
std::vector<int> SolidRows(const CVtScreen& screen, int column);
std::vector<int> SolidRows(const CCells& cells, int column);

// The solid bright white cells of the court outside the pads' columns: the ball, as (x, y).
std::vector<std::pair<int, int>> BallCells(const CVtScreen& screen);
std::vector<std::pair<int, int>> BallCells(const CCells& cells);
