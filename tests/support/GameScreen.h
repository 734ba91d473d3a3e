#pragma once

#include "CVtScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// These read what the game shows on a screen: the status bar, the pads, the ball, the message
// boxes and the court. The checks return a gtest assertion result that tells, on failure, what
// is wrong and shows the screen.

// The ANSI colours in which a terminal shows the game's attributes.
namespace ansi {
constexpr int black = 0;
constexpr int red = 1;
constexpr int blue = 4;
constexpr int brightWhite = 15;
}  // namespace ansi

// Solid gives `count` full blocks, the glyph of the game's solid cells, which draw the walls, the
// pads and the ball, in UTF-8. A terminal may show one as a space in its colour instead, which
// looks the same: the checks below take either.
std::string Solid(int count);

// What the status bar says; a number that is not there is -1.
struct CStatus {
    int ballX = -1;
    int ballY = -1;
    int padX = -1;
    int padY = -1;
    int playerScore = -1;
    int computerScore = -1;
    // The cheat field's eleven cells as shown, "cheat off  " say; a cell of the status bar's
    // solid blue, which the field leaves at the start, reads as the full block.
    std::string cheat;
};
// ReadStatus reads the status fields in rows 22 and 23; it finds no number whose label is not
// there as the game writes it.
CStatus ReadStatus(const CVtScreen& screen);

// SolidRows gives the rows of a column that show a bright white solid cell: a pad or the ball.
std::vector<int> SolidRows(const CVtScreen& screen, int column);
// PadTop gives the top row of the pad in a column that shows a pad's four rows and no other
// solid cell; -1 where it does not.
int PadTop(const CVtScreen& screen, int column);
// BallCells gives the solid bright white cells outside the pads' columns, as (x, y): the ball.
std::vector<std::pair<int, int>> BallCells(const CVtScreen& screen);

// The game draws a message box as a frame on columns 10 to 70 and rows 8 to 16, with its title
// from column 16 of row 8, and then writes its text lines in turn, each at its place (an empty
// one only places the cursor). The three boxes below hold the game's titles and lines.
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
// CursorAfter tells where the box's last text line leaves the cursor, as (x, y).
std::pair<int, int> CursorAfter(const CBox& box);

// ShownBox finds the box whose title and text lines stand at their places, in whatever glyphs
// and colours, on a screen that has moved up `scrolled` rows since; null where none does.
const CBox* ShownBox(const CVtScreen& screen, int scrolled = 0);
// ShowsBox checks the box exactly: its double frame, its title and its lines on blank cells,
// all bright white on red.
testing::AssertionResult ShowsBox(const CVtScreen& screen, const CBox& box);

// ShowsText checks the text from (x, y) on in the colours given; a blank shows only its
// background.
testing::AssertionResult ShowsText(const CVtScreen& screen, int x, int y, std::string_view text, int foreground, int background);
// ShowsBlank checks that every cell of columns left to right and rows top to bottom, both
// included, is blank on black.
testing::AssertionResult ShowsBlank(const CVtScreen& screen, int left, int top, int right, int bottom);

// ShowsSizeNotice checks that a screen too small for the game shows the notice in its place:
// "The game needs 80x25; this terminal is WxH." with its own size, in its middle rows, in one
// line or more as its width takes, and nothing else.
testing::AssertionResult ShowsSizeNotice(const CVtScreen& screen);

// ShowsOnlyBallAndPads checks that every one of the 80x25 cells off the court (the top wall and
// the status bar) is blank on black or a solid bright white cell: the ball or a pad.
testing::AssertionResult ShowsOnlyBallAndPads(const CVtScreen& screen);
// ShowsCourt checks the court as Init draws it and the frames keep it: the top wall and the
// status bar in solid blue cells on columns 6 to 74, the help hint and the cheat field over the
// bar in their colours, any other text over the bar in the status fields' colours, and only the
// ball and the pads elsewhere.
testing::AssertionResult ShowsCourt(const CVtScreen& screen);
// ShowsFrame checks the court once a frame has run: the four status fields are there too.
testing::AssertionResult ShowsFrame(const CVtScreen& screen);
