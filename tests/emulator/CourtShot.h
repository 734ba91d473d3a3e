#pragma once

#include "CTerminalWindow.h"
#include "CourtPicture.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the pixel tests of the game and of their own fixture share: an emulator's window started
// and timed, and a picture of the court in it once it is steady, read.

// Starts the command in the emulator's window and prints how long that took, and one
// screenshot, on standard output.
std::unique_ptr<CTerminalWindow> StartTimed(const CEmulatorKind& kind, const std::vector<std::string>& command);

struct CCourtShot {
    CPicture picture;
    // None where the picture is not of the window's 80x25 cells.
    std::optional<CCellGrid> grid;
    CCourtLook look;
};
// The court once it is steady (WaitForSteadyCourt), and what it shows.
CCourtShot ShootSteadyCourt(const CTerminalWindow& window);
// What it shows, for the test's output and its failure messages: the longest unbroken run of
// white down the player's pad, of blue across the wall and down the status bar, each with its
// pixels' runs, and the cursor beside the computer's pad.
std::string Figures(const CCourtShot& shot);
