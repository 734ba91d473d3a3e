#include "GameCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr char32_t solid = U'\u2588';

bool IsBlank(const CVtScreen::CCell& cell) { return cell.character == U' ' && cell.background == ansi::black; }

// The top wall and the status bar: columns 6 to 74 of rows 0, 22 and 23.
bool IsCourt(int x, int y) { return x >= 6 && x <= 74 && (y == 0 || y == 22 || y == 23); }

std::vector<int> PadRows(int top, int rows)
{
    std::vector<int> pad;
    for (int y = top; y <= top + 3 && y < rows; ++y)
        pad.push_back(y);
    return pad;
}

// The rows of a pad's column, with the ball's row when the ball is in that column.
std::vector<int> WithBall(std::vector<int> rows, int column, int ballX, int ballY)
{
    if (ballX == column)
        rows.push_back(ballY);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

}  // namespace

bool PlayChecked(CVirtualTerminal& terminal)
{
    const bool ended = PlayGame(terminal);
    for (std::size_t i = 0; i < terminal.Frames().size(); ++i)
        EXPECT_EQ(terminal.Frames()[i].mismatches, 0) << "frame " << i + 1;
    for (const CVirtualTerminal::CKeyWait& wait : terminal.KeyWaits())
        EXPECT_EQ(wait.mismatches, 0) << "the wait for a key at " << wait.at << " ms";
    EXPECT_TRUE(terminal.Screen().Unknown().empty()) << terminal.Screen().Unknown().front();
    for (const bool on : terminal.SignalKeysWhileWaiting())
        EXPECT_FALSE(on) << "a key read waited with the signal keys on";
    EXPECT_TRUE(terminal.SignalKeys());
    return ended;
}

const CVtScreen& ShownIn(const CVirtualTerminal& terminal, int frame)
{
    const auto& frames = terminal.Frames();
    if (frame < 1 || frame > static_cast<int>(frames.size())) {
        ADD_FAILURE() << "frame " << frame << " did not run; " << frames.size() << " did";
        return terminal.Screen();
    }
    return frames[static_cast<std::size_t>(frame - 1)].screen;
}

CStatus StatusAfter(const CVirtualTerminal& terminal, int frame)
{
    const int frames = static_cast<int>(terminal.Frames().size());
    if (frame == frames)
        return ReadStatus(terminal.Screen());
    return ReadStatus(ShownIn(terminal, frame + 1));
}

void ExpectDrawn(const CVtScreen& screen, int ballX, int ballY, int padY, int cpuPadY)
{
    EXPECT_EQ(SolidRows(screen, 5), WithBall(PadRows(padY, screen.Rows()), 5, ballX, ballY)) << "the player's pad";
    EXPECT_EQ(SolidRows(screen, 75), WithBall(PadRows(cpuPadY, screen.Rows()), 75, ballX, ballY)) << "the computer's pad";
    std::vector<std::pair<int, int>> ball;
    if (ballX != 5 && ballX != 75)
        ball.emplace_back(ballX, ballY);
    EXPECT_EQ(BallCells(screen), ball) << "the ball";
    int others = 0;
    for (int y = 0; y < screen.Rows(); ++y)
        for (int x = 0; x < screen.Columns(); ++x) {
            const auto& cell = screen.At(x, y);
            const bool drawn = cell.character == solid && cell.foreground == ansi::brightWhite;
            others += IsCourt(x, y) || drawn || IsBlank(cell) ? 0 : 1;
        }
    EXPECT_EQ(others, 0) << "cells off the court that are neither blank nor the ball or a pad";
}

void ExpectText(const CVtScreen& screen, int x, int y, std::u32string_view text, int foreground, int background)
{
    std::string shown;
    std::string expected;
    std::ostringstream wrongColours;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int column = x + static_cast<int>(i);
        const auto& cell = screen.At(column, y);
        shown += Utf8(cell.character);
        expected += Utf8(text[i]);
        if (cell.background != background || (text[i] != U' ' && cell.foreground != foreground))
            wrongColours << ' ' << column;
    }
    EXPECT_EQ(shown, expected) << "row " << y << " from column " << x;
    EXPECT_EQ(wrongColours.str(), "") << "columns of row " << y << " not in " << foreground << " on " << background;
}

void ExpectBlank(const CVtScreen& screen, int left, int top, int right, int bottom)
{
    std::ostringstream notBlank;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (!IsBlank(screen.At(x, y)))
                notBlank << " (" << x << ", " << y << ") " << Utf8(screen.At(x, y).character);
    EXPECT_EQ(notBlank.str(), "") << "cells that are not blank on black";
}
