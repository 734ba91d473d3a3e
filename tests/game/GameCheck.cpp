/*
 * Plays a scripted game on the virtual terminal and compares the screens it recorded with expected
 * positions. ShownIn and StatusAfter look up recorded frames, so PlayChecked has to run first;
 * ExpectDrawn then judges a single screen. Failed checks are reported without ending the test.
 */
#include "GameCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// A pad is four rows high, cut off at the screen's bottom: with 25 rows, top 22 gives 22, 23 and
// 24.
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
    // std::unique drops only neighbouring duplicates, hence the sort; a ball on row 17 of a pad on
    // rows 17 to 20 adds no row.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

}  // namespace

bool PlayChecked(CVirtualTerminal& terminal, const std::vector<CKeyAt>& keys)
{
    for (const CKeyAt& key : keys)
        terminal.Type(key.at, key.bytes);
    const bool ended = PlayGame(terminal);
    for (std::size_t i = 0; i < terminal.Frames().size(); ++i)
        EXPECT_EQ(terminal.Frames()[i].mismatches, 0) << "frame " << i + 1;
    for (const CVirtualTerminal::CKeyWait& wait : terminal.KeyWaits())
        EXPECT_EQ(wait.mismatches, 0) << "the wait for a key at " << wait.at << " ms";
    // The message is evaluated only on failure, so front() is not called on an empty list.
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
        // The failure is already recorded; the final screen merely gives the caller a valid
        // reference.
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
    // In a pad's column the ball is expected among that column's solid rows instead, so this list
    // stays empty.
    if (ballX != 5 && ballX != 75)
        ball.emplace_back(ballX, ballY);
    EXPECT_EQ(BallCells(screen), ball) << "the ball";
    EXPECT_TRUE(ShowsOnlyBallAndPads(screen));
}
