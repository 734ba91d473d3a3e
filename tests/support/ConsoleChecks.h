#pragma once

#include "CVtScreen.h"
#include "console/emulated/CScreenBuffer.h"

#include <random>
#include <string>

// DrawnScreen gives the screen that the console's buffer stands for, as the presenter draws it:
// each written cell shows its glyph in Unicode (without UTF-8, its ASCII look-alike, and a solid
// block as a space in its colour) in the colours of its attribute; each cell never written shows
// `prior` and counts as not written.
CVtScreen DrawnScreen(const CScreenBuffer& buffer, bool utf8 = true, char32_t prior = U' ');

// The cells where the terminal fails to show a written cell of the buffer as the presenter draws
// it (glyph, colours; blank cells by their background only), or, with `priorKept`, where a cell
// never written lost what the screen showed before (a repaint blanks them). `first`, if given,
// receives a description of the first.
int CountDifferences(const CScreenBuffer& buffer, const CVtScreen& screen, bool utf8, std::string* first = nullptr,
                     bool priorKept = true);

// A random mix of console operations: cursor moves, attributes, text with control bytes, fills.
void RandomConsoleCalls(CScreenBuffer& buffer, std::mt19937& random, int count);
