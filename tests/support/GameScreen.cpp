#include "GameScreen.h"

#include <cstdio>
#include <functional>

namespace {

// Whether the cell at (x, y) is a solid bright white one; false outside the screen.
using CSolidAt = std::function<bool(int x, int y)>;

std::vector<int> SolidRowsOf(int rows, int column, const CSolidAt& solidAt)
{
    std::vector<int> found;
    for (int y = 0; y < rows; ++y)
        if (solidAt(column, y))
            found.push_back(y);
    return found;
}

std::vector<std::pair<int, int>> BallCellsOf(int rows, const CSolidAt& solidAt)
{
    std::vector<std::pair<int, int>> cells;
    for (int y = 0; y < rows; ++y)
        for (int x = 6; x <= 76; ++x)
            if (x != 75 && solidAt(x, y))
                cells.emplace_back(x, y);
    return cells;
}

CSolidAt SolidAt(const CVtScreen& screen)
{
    return [&screen](int x, int y) {
        return x < screen.Columns() && screen.At(x, y).character == U'\u2588' &&
               screen.At(x, y).foreground == ansi::brightWhite;
    };
}

CSolidAt SolidAt(const CCells& cells)
{
    return [&cells](int x, int y) {
        const auto& row = cells[static_cast<std::size_t>(y)];
        const auto column = static_cast<std::size_t>(x);
        return column < row.size() && row[column].character == solidBlock && row[column].foreground == ansi::brightWhite;
    };
}

}  // namespace

std::string Columns(const std::string& row, int x, int count)
{
    std::size_t start = 0;
    for (int column = 0; column < x && start < row.size(); ++column)
        start += Utf8Length(static_cast<unsigned char>(row[start]));
    std::size_t end = start;
    for (int column = 0; column < count && end < row.size(); ++column)
        end += Utf8Length(static_cast<unsigned char>(row[end]));
    return start < row.size() ? row.substr(start, end - start) : "";
}

CStatus ReadStatus(const std::vector<std::string>& rows)
{
    CStatus status;
    if (rows.size() < 24)
        return status;
    const std::string& first = rows[22];
    const std::string& second = rows[23];
    std::sscanf(Columns(first, 7, 20).c_str(), "ball  X=%d,Y=%d", &status.ballX, &status.ballY);
    std::sscanf(Columns(second, 7, 20).c_str(), "pad   X=%d,Y=%d", &status.padX, &status.padY);
    std::sscanf(Columns(first, 32, 25).c_str(), "Your Score: %d", &status.playerScore);
    std::sscanf(Columns(second, 32, 25).c_str(), "Computers Score: %d", &status.computerScore);
    status.cheat = Columns(second, 62, 11);
    return status;
}

CStatus ReadStatus(const CVtScreen& screen)
{
    std::vector<std::string> rows;
    for (int y = 0; y < screen.Rows(); ++y)
        rows.push_back(screen.Row(y));
    return ReadStatus(rows);
}

std::vector<int> SolidRows(const CVtScreen& screen, int column) { return SolidRowsOf(screen.Rows(), column, SolidAt(screen)); }

std::vector<int> SolidRows(const CCells& cells, int column)
{
    return SolidRowsOf(static_cast<int>(cells.size()), column, SolidAt(cells));
}

std::vector<std::pair<int, int>> BallCells(const CVtScreen& screen) { return BallCellsOf(screen.Rows(), SolidAt(screen)); }

std::vector<std::pair<int, int>> BallCells(const CCells& cells)
{
    return BallCellsOf(static_cast<int>(cells.size()), SolidAt(cells));
}
