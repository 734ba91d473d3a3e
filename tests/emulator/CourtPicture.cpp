/*
 * Reads the parts of the game's court out of a screenshot by sampling fixed cells of an 80x25
 * grid, and waits for a screenshot in which the pads stand still. The pads are found first,
 * through `WhiteRows`, because the cursor's cell and the pad's pixel strip are placed from them.
 * The waiting loop takes its pictures and grids from the caller's functions and keeps only the
 * previous court picture between rounds.
 */
#include "CourtPicture.h"

#include <thread>

namespace {

constexpr int playerPadColumn = 5;
constexpr int computerPadColumn = 75;
constexpr int cursorColumn = 76;
constexpr int wallLeft = 6;
constexpr int wallRight = 74;
constexpr int barColumn = 6;
constexpr int barTop = 22;
constexpr int padHeight = 4;
// Longer than a frame of the game (50 ms): two pictures this far apart that show the pads alike
// show pads that stand still.
constexpr auto shotSpacing = std::chrono::milliseconds(60);

int PadTop(const CPicture& picture, const CCellGrid& grid, int column)
{
    const std::vector<int> rows = WhiteRows(picture, grid, column);
    // The rows ascend, so four of them spanning four are adjacent: 10 to 13 give 10, while 10, 11,
    // 12, 14 give -1. The size test also keeps `back()` off an empty list.
    return rows.size() == padHeight && rows.back() == rows.front() + padHeight - 1 ? rows.front() : -1;
}

bool SameColumns(const CPicture& one, const CPicture& other, const CCellGrid& grid)
{
    // Compares exact pixels, not classes, and only in these three columns: movement elsewhere does
    // not count.
    if (one.Width() != other.Width() || one.Height() != other.Height())
        return false;
    for (const int column : {playerPadColumn, computerPadColumn, cursorColumn})
        for (int x = grid.Left(column); x < grid.Left(column + 1); ++x)
            for (int y = 0; y < one.Height(); ++y)
                if (one.At(x, y) != other.At(x, y))
                    return false;
    return true;
}

}  // namespace

std::vector<int> WhiteRows(const CPicture& picture, const CCellGrid& grid, int column)
{
    std::vector<int> rows;
    for (int row = 0; row < 25; ++row)
        if (ClassOf(picture.At(grid.MiddleX(column), grid.MiddleY(row))) == EColour::brightWhite)
            rows.push_back(row);
    return rows;
}

CCourtLook LookAtCourt(const CPicture& picture, const CCellGrid& grid)
{
    CCourtLook look;
    look.padTop = PadTop(picture, grid, playerPadColumn);
    look.computerPadTop = PadTop(picture, grid, computerPadColumn);
    if (look.padTop >= 0)
        look.padPixels =
            ColoursDown(picture, grid.MiddleX(playerPadColumn), grid.Top(look.padTop), grid.Top(look.padTop + padHeight));
    // The right end is not included, hence the + 1: the strip covers columns 6 to 74.
    look.wallPixels = ColoursAcross(picture, grid.MiddleY(0), grid.Left(wallLeft), grid.Left(wallRight + 1));
    look.barPixels = ColoursDown(picture, grid.MiddleX(barColumn), grid.Top(barTop), grid.Top(barTop + 2));
    // The cursor is looked for just right of the computer's pad, in the pad's last row; without a
    // pad `cursor` keeps its default.
    if (look.computerPadTop >= 0)
        look.cursor = CursorIn(picture, grid, cursorColumn, look.computerPadTop + padHeight - 1);
    return look;
}

bool ShowsCourt(const CPicture& picture, const CCellGrid& grid)
{
    return ClassOf(picture.At(grid.MiddleX(40), grid.MiddleY(0))) == EColour::blue &&
           ClassOf(picture.At(grid.MiddleX(40), grid.MiddleY(12))) != EColour::red;
}

// On timeout the latest picture is returned, steady or not, even one without a court, so the
// caller must check it.
CPicture WaitForSteadyCourt(const std::function<CPicture()>& shoot,
                            const std::function<std::optional<CCellGrid>(const CPicture&)>& grid,
                            std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    CPicture last;
    for (;;) {
        const CPicture picture = shoot();
        const std::optional<CCellGrid> cells = grid(picture);
        const bool court = cells && ShowsCourt(picture, *cells);
        if (court && !last.Empty() && SameColumns(picture, last, *cells))
            return picture;
        if (std::chrono::steady_clock::now() > end)
            return picture;
        // A picture without the court clears `last`, so the two that match are always consecutive.
        last = court ? picture : CPicture();
        std::this_thread::sleep_for(shotSpacing);
    }
}
