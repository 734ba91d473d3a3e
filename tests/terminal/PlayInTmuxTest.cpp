// The real game played in tmux: what it draws, in which colours, and a whole game from the
// introduction box to Esc.
#include "CPaneGame.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Lines a shell prints before the game starts: the introduction box must be drawn over them.
std::string PriorLine(int row)
{
    char label[16];
    std::snprintf(label, sizeof label, "row %02d ", row);
    return label + std::string(72, static_cast<char>('a' + row % 26));
}

std::string PrintPriorLines(int count)
{
    std::string command = "printf '";
    for (int row = 0; row < count; ++row)
        command += PriorLine(row) + "\\n";
    return command + "'";
}

// Where the ball is on its way after a miss: it comes back at (75, 15) moving left and down,
// and turns after rows 1 and 21.
std::map<int, int> PathAfterMiss()
{
    std::map<int, int> rowAt;
    int x = 75, y = 15, dy = 1;
    rowAt[x] = y;
    while (x > 5) {
        --x;
        y += dy;
        if (y < 2 || y > 20)
            dy = -dy;
        rowAt[x] = y;
    }
    return rowAt;
}

class PlayInTmux : public CTmuxFixture {};

TEST_F(PlayInTmux, CourtStatusBarAndFieldsInTheirColoursThenEscHandsTheTerminalBack)
{
    CPaneGame game;
    ASSERT_TRUE(game.StartPlaying());
    const CVtScreen screen = game.SettledScreen();
    ASSERT_TRUE(ShowsFrame(screen));
    const CStatus status = ReadStatus(screen);
    EXPECT_EQ(status.padX, 5);
    EXPECT_EQ(status.playerScore, 0);
    EXPECT_EQ(status.computerScore, 0);
    // The field is shorter than "cheat off  ": the bar shows in its eleventh cell.
    EXPECT_EQ(status.cheat, "cheat on  " + Solid(1));
    EXPECT_EQ(BallCells(screen).size(), 1u);
    EXPECT_GE(PadTop(screen, 5), 0) << screen.Picture();
    EXPECT_EQ(PadTop(screen, 75), 12) << screen.Picture();

    game.Pane().SendKeys({"Escape"});
    EXPECT_EQ(game.Run().ExitStatus(), 0);
    game.ExpectTerminalHandedBack();
    // The court stays on the screen, over the rows above the shell's.
    EXPECT_TRUE(ShowsFrame(CVtScreen(game.Pane().Screen(), 80, 24)));
}

TEST_F(PlayInTmux, AWholeGameFromTheIntroductionBoxOverPriorContentToEsc)
{
    constexpr int priorRows = 24;
    CPaneOptions options;
    options.prologue = PrintPriorLines(priorRows);
    CPaneGame game(options);
    CTmux& pane = game.Pane();

    // The introduction box over what the terminal showed; everything around it stays.
    ASSERT_TRUE(game.WaitForIntroBox());
    CVtScreen screen = game.SettledScreen();
    EXPECT_TRUE(ShowsBox(screen, introBox));
    for (int y = 0; y < priorRows; ++y) {
        const std::string prior = PriorLine(y);
        if (y < 8 || y > 16) {
            EXPECT_EQ(screen.Text(0, y, 79), prior) << "row " << y;
        } else {
            EXPECT_EQ(screen.Text(0, y, 10), prior.substr(0, 10)) << "row " << y;
            EXPECT_EQ(screen.Text(71, y, 8), prior.substr(71, 8)) << "row " << y;
        }
    }
    const auto [cursorX, cursorY] = CursorAfter(introBox);
    EXPECT_EQ(pane.Query("#{cursor_x},#{cursor_y}"), std::to_string(cursorX) + "," + std::to_string(cursorY));

    // Space: the court, the ball on its way, the computer's pad following it from column 58 on.
    pane.SendKeys({"Space"});
    ASSERT_TRUE(game.WaitForStatus([](const CStatus& status) { return status.ballX >= 20; }));
    EXPECT_TRUE(pane.WaitFor([](const CVtScreen& now) {
        for (int y = 0; y < now.Rows(); ++y)
            if (now.Row(y).find("row ") != std::string::npos)
                return false;
        return true;
    })) << "what the terminal showed before is still there";
    ASSERT_TRUE(game.WaitForStatus([](const CStatus& status) { return status.ballX >= 60; }));
    screen = game.SettledScreen();
    const auto ball = BallCells(screen);
    ASSERT_EQ(ball.size(), 1u);
    if (ball[0].first > 57) {
        EXPECT_EQ(PadTop(screen, 75), ball[0].second) << screen.Picture();
    }
    ASSERT_TRUE(game.WaitForStatus([](const CStatus& status) { return status.computerScore == 10; }))
        << "the ball did not turn at the right side";

    // Tab: the cheat mode off; the pad stays where it was and misses the ball.
    pane.SendKeys({"Tab"});
    ASSERT_TRUE(game.WaitForStatus([](const CStatus& status) { return status.cheat == "cheat off  "; }));
    ASSERT_TRUE(pane.WaitFor([](const CVtScreen& now) { return ShownBox(now) == &missedBox; }, 20s)) << "no missed box";
    EXPECT_TRUE(ShowsBox(game.SettledScreen(), missedBox));

    // Space closes it; the ball comes back at (75, 15) moving left, the computer 10 points up.
    pane.SendKeys({"Space"});
    CStatus back;
    ASSERT_TRUE(game.WaitForStatus([&](const CStatus& status) {
        back = status;
        return status.computerScore == 20;
    }));
    const std::map<int, int> path = PathAfterMiss();
    ASSERT_TRUE(path.count(back.ballX)) << "ball at " << back.ballX;
    EXPECT_EQ(back.ballY, path.at(back.ballX)) << "ball at " << back.ballX;
    EXPECT_EQ(back.playerScore, 0);

    // Tab again: "cheat on  " leaves the eleventh character of "cheat off  ".
    pane.SendKeys({"Tab"});
    EXPECT_TRUE(game.WaitForStatus([](const CStatus& status) { return status.cheat == "cheat on   "; }));

    // F1: the help box.
    pane.SendKeys({"F1"});
    ASSERT_TRUE(pane.WaitFor([](const CVtScreen& now) { return ShownBox(now) == &helpBox; })) << "no help box";
    EXPECT_TRUE(ShowsBox(game.SettledScreen(), helpBox));

    // Esc closes it, and the game ends after that frame.
    pane.SendKeys({"Escape"});
    EXPECT_EQ(game.Run().ExitStatus(), 0);
    game.ExpectTerminalHandedBack();
}

// Outside a UTF-8 locale the glyphs become ASCII look-alikes: no byte a terminal would show as
// mojibake, and the court still readable by its colours.
TEST_F(PlayInTmux, ALocaleThatIsNotUtf8GetsReadableAsciiGlyphs)
{
    CPaneOptions options;
    options.locale = "C";
    CPaneGame game(options);
    CTmux& pane = game.Pane();
    auto expectAscii = [&](const CVtScreen& screen) {
        for (int y = 0; y < screen.Rows(); ++y)
            for (const char c : screen.Row(y))
                ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "in \"" << screen.Row(y) << "\"";
    };

    ASSERT_TRUE(game.WaitForIntroBox());
    CVtScreen screen = game.SettledScreen();
    expectAscii(screen);
    // A frame of printable characters: corners, and the same character along each side.
    auto at = [&](int x, int y) { return screen.At(x, y).character; };
    for (auto [x, y] : {std::pair{10, 8}, {70, 8}, {10, 16}, {70, 16}, {11, 8}, {11, 16}, {10, 9}, {70, 9}})
        EXPECT_TRUE(at(x, y) < 0x80 && std::isgraph(static_cast<int>(at(x, y)))) << "frame at (" << x << ", " << y << ")";
    for (int x = 12; x < 70; ++x)
        EXPECT_EQ(at(x, 16), at(11, 16)) << "bottom side at column " << x;
    for (int y = 10; y < 16; ++y) {
        EXPECT_EQ(at(10, y), at(10, 9)) << "left side at row " << y;
        EXPECT_EQ(at(70, y), at(70, 9)) << "right side at row " << y;
    }
    EXPECT_TRUE(ShowsText(screen, 16, 8, introBox.title, ansi::brightWhite, ansi::red));

    pane.SendKeys({"Space"});
    ASSERT_TRUE(game.WaitForStatus([](const CStatus& status) { return status.ballX >= 18; }));
    screen = game.SettledScreen();
    expectAscii(screen);
    // Solid cells are blanks in their colour. A capture leaves out erased cells after a row's
    // last written one, so the colour is read where text follows: the status bar.
    for (int x : {6, 23, 24, 25, 26, 27, 28, 29, 30, 31})
        EXPECT_EQ(screen.At(x, 22).background, ansi::blue) << "status bar at column " << x;
    EXPECT_TRUE(ShowsText(screen, 62, 22, "<F1> Help", ansi::brightWhite, ansi::blue));
    int ballCells = 0;
    for (int y = 1; y < 22; ++y)
        for (int x = 6; x < 75; ++x)
            ballCells += screen.At(x, y).background == ansi::brightWhite;
    EXPECT_EQ(ballCells, 1) << "the ball, a bright white cell";

    pane.SendKeys({"Escape"});
    EXPECT_EQ(game.Run().ExitStatus(), 0);
    game.ExpectTerminalHandedBack();
}

}  // namespace
