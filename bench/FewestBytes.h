#pragma once

#include "CVtScreen.h"

#include <map>
#include <optional>
#include <string>
#include <utility>

// The terminal's colours in force: ANSI colours 0-15, -1 the default.
using CColours = std::pair<int, int>;  // foreground, background

// The fewest bytes that bring a terminal from showing `from` to showing `to` (cell for cell by
// character and colours, a blank cell by its background only), with the cursor at `to`'s
// cursor at the end and auto-wrap off. They are made of what the presenter may send: CUP with
// parameters left out, CUU, CUD, CUF, CUB, CR, LF, BS, ECH, SGR colours in any combined form,
// and characters. A cell is written only with the look it ends with, or again with the look it
// has; the cursor moves to the cells that change, to the first column or its own column in
// their rows, and to its place at the end. `start` holds the colours the terminal may start
// in, each with a cost already paid, so that a sequence of frames can be searched as a whole;
// the result holds, for each colour the terminal can end in, the least total cost. Empty where
// the frame changes too many cells to search.
struct CFewestBytes {
    std::map<CColours, int> endCosts;
    std::string bytes;  // a cheapest sequence, from the start colours it starts in
    CColours startColours;
};
std::optional<CFewestBytes> SearchFewestBytes(const CVtScreen& from, const CVtScreen& to, const std::map<CColours, int>& start);
