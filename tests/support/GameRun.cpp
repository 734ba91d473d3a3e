#include "GameRun.h"

#include "console/posix/CConsoleHost.h"
#include "game/CGame.h"

#include <cstdio>
#include <cstdlib>

bool PlayGame(CVirtualTerminal& terminal)
{
    setenv("LC_ALL", "C.UTF-8", 1);
    CConsoleHost::Start(terminal);
    bool ended = true;
    try {
        delete new CGame;
    } catch (const CVirtualTerminal::CScriptEnded&) {
        ended = false;
    }
    CConsoleHost::Stop();
    return ended;
}

CStatus ReadStatus(const CVtScreen& screen)
{
    CStatus status;
    std::sscanf(screen.Text(7, 22, 20).c_str(), "ball  X=%d,Y=%d", &status.ballX, &status.ballY);
    std::sscanf(screen.Text(7, 23, 20).c_str(), "pad   X=%d,Y=%d", &status.padX, &status.padY);
    std::sscanf(screen.Text(32, 22, 25).c_str(), "Your Score: %d", &status.playerScore);
    std::sscanf(screen.Text(32, 23, 25).c_str(), "Computers Score: %d", &status.computerScore);
    status.cheat = screen.Text(62, 23, 11);
    return status;
}

namespace {
constexpr char32_t solid = U'\u2588';
constexpr int brightWhite = 15;
}  // namespace

std::vector<int> SolidRows(const CVtScreen& screen, int column)
{
    std::vector<int> rows;
    for (int y = 0; y < screen.Rows(); ++y)
        if (screen.At(column, y).character == solid && screen.At(column, y).foreground == brightWhite)
            rows.push_back(y);
    return rows;
}

std::vector<std::pair<int, int>> BallCells(const CVtScreen& screen)
{
    std::vector<std::pair<int, int>> cells;
    for (int y = 0; y < screen.Rows(); ++y)
        for (int x = 6; x <= 76; ++x)
            if (x != 75 && screen.At(x, y).character == solid && screen.At(x, y).foreground == brightWhite)
                cells.emplace_back(x, y);
    return cells;
}
