#pragma once

#include "GameScreen.h"

#include <string>
#include <vector>

// A screen as read back from a real terminal emulator: rows of cells, each a UTF-8 character
// with its colours. Rows may be shorter than the screen where the emulator left out cells never
// written; such cells read as blank.
struct CShownCell {
    std::string character = " ";
    int foreground = -1;  // ANSI colour 0-15; -1 is the terminal's default
    int background = -1;
    bool coloured = true;  // false: the emulator does not tell this blank cell's colours
};
using CShownScreen = std::vector<std::vector<CShownCell>>;

const CShownCell& At(const CShownScreen& screen, int x, int y);
std::string Text(const CShownScreen& screen, int x, int y, int length);
// The screen's text, a UTF-8 string per row of 80 cells.
std::vector<std::string> TextRows(const CShownScreen& screen);
// The screen's text, a line per row, to show in a failure message.
std::string Picture(const CShownScreen& screen);

CStatus ReadStatus(const CShownScreen& screen);

// What is wrong with the court as the game draws it once a game runs: the top wall and the
// status bar in solid blue cells, the status fields, the help hint and the cheat field in their
// colours. An empty list when all is right.
std::vector<std::string> CourtFaults(const CShownScreen& screen);

// A message box: its title and text lines as the game writes them.
struct CBoxText {
    int x;
    int y;
    std::string text;
};
struct CBox {
    std::string title;
    std::vector<CBoxText> lines;
};
extern const CBox introBox;
extern const CBox helpBox;

// What is wrong with the box as shown: the double frame of columns 10 to 70 and rows 8 to 16,
// the title, and inside the lines on blank cells, all bright white on red.
std::vector<std::string> BoxFaults(const CShownScreen& screen, const CBox& box);
// Whether any part of the box's frame or title is on the screen.
bool BoxShown(const CShownScreen& screen, const CBox& box);
