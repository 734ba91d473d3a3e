#pragma once

#include "CVtScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What the game shows on a screen, read back: the status bar, the pads, the ball, the message
// boxes and the court. The checks return a gtest assertion result that tells, on failure, what
// is wrong and shows the screen.

// The ANSI colours in which a terminal shows the game's attributes.
namespace ansi {
constexpr int black = 0;
constexpr int red = 1;
constexpr int blue = 4;
constexpr int brightWhite = 15;
}  // namespace ansi

// `count` solid blocks, which draw the walls, the pads and the ball, in UTF-8.
std::string Solid(int count);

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
// The status fields in rows 22 and 23; nothing found where their labels are not there.
CStatus ReadStatus(const CVtScreen& screen);

// The rows of a column that hold a bright white solid cell: a pad or the ball.
std::vector<int> SolidRows(const CVtScreen& screen, int column);
// The solid bright white cells of the court outside the pads' columns: the ball, as (x, y).
std::vector<std::pair<int, int>> BallCells(const CVtScreen& screen);

// A message box as the game draws it: the frame on columns 10 to 70 and rows 8 to 16 with the
// title from column 16 of row 8, and the text lines, each written at its place in turn (an
// empty one only places the cursor).
struct CBoxLine {
    int x;
    int y;
    std::string text;
};
struct CBox {
    std::string title;
    std::vector<CBoxLine> lines;
};
extern const CBox introBox;
extern const CBox helpBox;
extern const CBox missedBox;
// Where the box's last text line leaves the cursor, as (x, y).
std::pair<int, int> CursorAfter(const CBox& box);

// The box whose title and text lines stand at their places, in whatever glyphs and colours;
// `scrolled`: the rows the screen has moved up since. Null where none does.
const CBox* ShownBox(const CVtScreen& screen, int scrolled = 0);
// The box exactly: its double frame, its title and its lines on blank cells, all bright white
// on red.
testing::AssertionResult ShowsBox(const CVtScreen& screen, const CBox& box);

// The text from (x, y) on in the colours given; a blank shows only its background.
testing::AssertionResult ShowsText(const CVtScreen& screen, int x, int y, std::string_view text, int foreground,
                                   int background);
// Every cell of columns left to right and rows top to bottom, both included, blank on black.
testing::AssertionResult ShowsBlank(const CVtScreen& screen, int left, int top, int right, int bottom);

// Every cell of the 80x25 cells off the court (the top wall and the status bar) blank on black
// or a solid bright white one: the ball or a pad.
testing::AssertionResult ShowsOnlyBallAndPads(const CVtScreen& screen);
// The court as Init draws it and the frames keep it: the top wall and the status bar in solid
// blue cells on columns 6 to 74, the help hint and the cheat field over the bar in their colours,
// any other text over the bar in the status fields' colours, and only the ball and the pads
// elsewhere.
testing::AssertionResult ShowsCourt(const CVtScreen& screen);
// The court once a frame has run: its four status fields there too, each readable.
testing::AssertionResult ShowsFrame(const CVtScreen& screen);
