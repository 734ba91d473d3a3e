/*
 * Starts an emulator's window, photographs it until the court holds still, and turns what the
 * picture shows into text. The window comes first, then the shot, which keeps picture, cell grid
 * and look together, so that the text can be made later without the window. A picture that gives
 * no grid is still handed back, with its look left at the defaults.
 */
#include "CourtShot.h"

#include <iostream>
#include <sstream>

namespace {

// The stream's position is above 0 only after the first number, so no space leads: 3, 4 and 5 give
// "3 4 5".
std::string Rows(const std::vector<int>& rows)
{
    std::ostringstream text;
    for (const int row : rows)
        text << (text.tellp() > 0 ? " " : "") << row;
    return rows.empty() ? "none" : text.str();
}

// The steady clock keeps a change of the system's time out of the figure; the cast drops
// fractions, 1.9 ms giving 1.
long long MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

std::unique_ptr<CTerminalWindow> StartTimed(const CEmulatorKind& kind, const std::vector<std::string>& command)
{
    const auto start = std::chrono::steady_clock::now();
    auto window = std::make_unique<CTerminalWindow>(kind, command);
    const long long started = MillisecondsSince(start);
    const auto shot = std::chrono::steady_clock::now();
    // Taken only for its duration; the picture is dropped.
    window->Screenshot();
    std::cout << kind.name << ": the window up and the command started in " << started << " ms, a screenshot taken in "
              << MillisecondsSince(shot) << " ms\n";
    return window;
}

CCourtShot ShootSteadyCourt(const CTerminalWindow& window)
{
    CCourtShot shot;
    const auto grid = [&](const CPicture& picture) { return window.Grid(picture); };
    shot.picture = WaitForSteadyCourt([&] { return window.Screenshot(); }, grid);
    // Worked out again from the picture returned, as the wait hands back no grid and may have
    // ended by its timeout.
    shot.grid = grid(shot.picture);
    if (shot.grid)
        shot.look = LookAtCourt(shot.picture, *shot.grid);
    return shot;
}

std::string Figures(const CCourtShot& shot)
{
    std::ostringstream text;
    // Must come before the grid is dereferenced below.
    if (!shot.grid) {
        text << "a picture of " << shot.picture.Width() << "x" << shot.picture.Height() << " pixels, not of 80x25 cells";
        return text.str();
    }
    const CCellGrid& grid = *shot.grid;
    const CCourtLook& look = shot.look;
    text << "cells of " << grid.cellWidth << "x" << grid.cellHeight << " pixels\n  the player's pad: ";
    // With padTop 10 this reads "rows 10 to 13"; without a pad, the white rows found tell why.
    if (look.padTop < 0)
        text << "no four rows of white in column 5, white in rows " << Rows(WhiteRows(shot.picture, grid, 5));
    else
        text << "rows " << look.padTop << " to " << look.padTop + 3 << ", unbroken white "
             << LongestRun(look.padPixels, EColour::brightWhite) << " of " << look.padPixels.size() << " px ("
             << Runs(look.padPixels) << ")";
    text << "\n  the top wall: unbroken blue " << LongestRun(look.wallPixels, EColour::blue) << " of " << look.wallPixels.size()
         << " px (" << Runs(look.wallPixels) << ")\n  the status bar's fill: unbroken blue "
         << LongestRun(look.barPixels, EColour::blue) << " of " << look.barPixels.size() << " px (" << Runs(look.barPixels)
         << ")\n  the cursor beside the computer's pad: ";
    // The cursor's row is the pad's foot: a top of 12 gives row 15.
    if (look.computerPadTop < 0)
        text << "no computer's pad, white in rows " << Rows(WhiteRows(shot.picture, grid, 75));
    else
        text << "row " << look.computerPadTop + 3 << ", " << Describe(look.cursor, grid);
    return text.str() + "\n";
}
