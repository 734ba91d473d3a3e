#pragma once

#include "CPicture.h"

#include <chrono>
#include <functional>

// These read the game's court in a picture of an 80x25 terminal: the cells whose pixels show
// whether solid cells are solid and where the cursor stands, judged by colour class.

// What the picture shows of the player's pad (column 5), the top wall (row 0, columns 6 to
// 74), the status bar's fill where no text covers it (column 6 of rows 22 and 23), the
// computer's pad (column 75) and the cell right of the foot of the computer's pad, where the
// game leaves the cursor once it has drawn a frame.
struct CCourtLook {
    // A pad's top row: the first of the four rows, one below the other, whose middle pixel in its
    // column is bright white; -1 where the column shows no such four and no other.
    int padTop = -1;
    int computerPadTop = -1;
    // The pixels down the middle of column 5 over the pad's four rows, across the middle of row 0
    // over the wall, and down the middle of column 6 over the status bar's two rows.
    std::vector<EColour> padPixels;
    std::vector<EColour> wallPixels;
    std::vector<EColour> barPixels;
    // The cell right of the foot of the computer's pad; none where there is no pad.
    CCursorLook cursor;
};
CCourtLook LookAtCourt(const CPicture& picture, const CCellGrid& grid);
// The rows of a column whose middle pixel is bright white, for a failure message.
std::vector<int> WhiteRows(const CPicture& picture, const CCellGrid& grid, int column);

// Whether the court is drawn: the wall's middle cell (40, 0) blue and no message box's red in
// the middle of the court (cell 40, 12).
bool ShowsCourt(const CPicture& picture, const CCellGrid& grid);

// Takes pictures until two in a row show the court with the same pixels in the columns of the
// pads and the cursor (5, 75 and 76), so that no pad moves, nor the cursor, in the one judged:
// the last picture taken, once so or once the timeout has passed. `grid` gives a picture's
// cells, none where it has not the terminal's size.
CPicture WaitForSteadyCourt(const std::function<CPicture()>& shoot,
                            const std::function<std::optional<CCellGrid>(const CPicture&)>& grid,
                            std::chrono::milliseconds timeout = std::chrono::seconds(10));
