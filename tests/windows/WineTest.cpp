// The Windows build of the game, paddle.exe, played under Wine in a private tmux server. Wine's
// console host turns the console's cells and attributes into terminal output, so the pane shows
// what the Windows console would. run-wine.sh prepares the Wine prefix and passes the executable.
//
// Wine 8 shows less of the keyboard than Windows: a lone Esc and the function keys never reach
// _getch, and an arrow key arrives only once a character key follows it. The tests end the game
// with two ESC bytes sent as one piece, which Wine reports as one Esc, use ';' (59, like F1's
// second code) for the help box, and follow each arrow with a key that is no command.

#include "CScratchDirectory.h"
#include "CTmux.h"
#include "GameScreen.h"
#include "PollUntil.h"
#include "Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

std::string windowsExe;

class CWineGame : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(windowsExe.empty()) << "usage: paddle_wine_tests PATH/TO/paddle.exe";
        // Plain timeout would put wine in a background process group, where it stops.
        tmux = std::make_unique<CTmux>("timeout --foreground 120 wine " + ShellQuote(windowsExe) +
                                       "; echo $? >" + ShellQuote(scratch.Path() + "/exit-code"));
    }

    // The pane as a screen. Wine's console host sends the console's black background as the
    // terminal's default one.
    CVtScreen Screen()
    {
        const CVtScreen shown = tmux->Screen();
        std::vector<std::vector<CVtScreen::CCell>> rows(static_cast<std::size_t>(shown.Rows()));
        for (int y = 0; y < shown.Rows(); ++y)
            for (int x = 0; x < shown.Columns(); ++x) {
                CVtScreen::CCell cell = shown.At(x, y);
                if (cell.background == -1)
                    cell.background = ansi::black;
                rows[static_cast<std::size_t>(y)].push_back(cell);
            }
        return CVtScreen(shown.Columns(), shown.Rows(), rows);
    }

    // Polls the pane until the condition holds; the failure shows the last screen seen.
    ::testing::AssertionResult Shows(const std::string& what, const std::function<bool(const CVtScreen&)>& condition,
                                     std::chrono::milliseconds timeout = 10s)
    {
        CVtScreen screen(0, 0);
        if (PollUntil([&] {
                screen = Screen();
                return condition(screen);
            }, timeout))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no " << what << " on the screen:\n" << screen.Picture();
    }

    ::testing::AssertionResult ShowsPad(int padY)
    {
        return Shows("pad at Y=" + std::to_string(padY), [&](const CVtScreen& screen) {
            return ReadStatus(screen).padY == padY && PadTop(screen, 5) == padY;
        });
    }

    ::testing::AssertionResult OpenCourt()
    {
        ::testing::AssertionResult intro =
            Shows("introduction box", [](const CVtScreen& screen) { return ShowsBox(screen, introBox); });
        if (!intro)
            return intro;
        tmux->SendKeys({"Space"});
        return Shows("court", ShowsFrame);
    }

    ::testing::AssertionResult SwitchCheat(const std::string& field)
    {
        tmux->SendKeys({"Tab"});
        return Shows("cheat field \"" + field + "\"", [&](const CVtScreen& screen) {
            return ShowsText(screen, 62, 23, field, ansi::brightWhite, ansi::red);
        });
    }

    // Ends the game with one Esc and returns its exit code, or -1 if it did not end.
    int EndGame()
    {
        tmux->SendHex("1b 1b");
        PollUntil([&] { return !tmux->Running(); }, 10s);
        int code = -1;
        std::ifstream(scratch.Path() + "/exit-code") >> code;
        return code;
    }

    // Declared first, so that it is removed after the tmux server has ended.
    CScratchDirectory scratch{"wine"};
    std::unique_ptr<CTmux> tmux;
};

TEST_F(CWineGame, ShowsTheCourtTheBallAndTheBoxes)
{
    ASSERT_TRUE(Shows("introduction box", [](const CVtScreen& screen) { return ShowsBox(screen, introBox); }));

    tmux->SendKeys({"Space"});
    ASSERT_TRUE(Shows("court with its status bar", [](const CVtScreen& screen) {
        const CStatus status = ReadStatus(screen);
        return ShowsFrame(screen) && status.playerScore == 0 && status.computerScore == 0 &&
               status.cheat == "cheat on  " + Solid(1);
    }));

    // The ball and the pads are drawn bright white each frame and erased black on black.
    std::vector<std::pair<int, int>> firstBall;
    int firstBallX = -1;
    ASSERT_TRUE(Shows("ball and both pads", [&](const CVtScreen& screen) {
        firstBall = BallCells(screen);
        firstBallX = ReadStatus(screen).ballX;
        return firstBall.size() == 1 && firstBallX >= 0 && PadTop(screen, 5) >= 0 && PadTop(screen, 75) >= 0;
    }));
    ASSERT_TRUE(Shows("ball moving and its status field changing", [&](const CVtScreen& screen) {
        const std::vector<std::pair<int, int>> ball = BallCells(screen);
        return ball.size() == 1 && ball != firstBall && ReadStatus(screen).ballX != firstBallX;
    }));

    ASSERT_TRUE(SwitchCheat("cheat off  "));
    ASSERT_TRUE(SwitchCheat("cheat on  "));

    tmux->SendHex("3b");  // ';': tmux would take a lone ";" argument as the end of its command
    ASSERT_TRUE(Shows("help box", [](const CVtScreen& screen) { return ShowsBox(screen, helpBox); }));
    tmux->SendKeys({"Space"});
    ASSERT_TRUE(Shows("court again, the help box closed",
                      [](const CVtScreen& screen) { return ShowsFrame(screen) && BallCells(screen).size() == 1; }));

    EXPECT_EQ(EndGame(), 0);
}

TEST_F(CWineGame, MovesThePadWithTheCheatOffAndMissesTheBall)
{
    ASSERT_TRUE(OpenCourt());
    ASSERT_TRUE(SwitchCheat("cheat off  "));
    // Where the cheat left the pad: the pad's field and its cells agree once both are drawn.
    int padY = -1;
    ASSERT_TRUE(Shows("pad and its status field", [&](const CVtScreen& screen) {
        padY = ReadStatus(screen).padY;
        return padY >= 0 && PadTop(screen, 5) == padY;
    }));

    tmux->SendKeys({"H"});
    ASSERT_TRUE(ShowsPad(padY - 3));
    tmux->SendKeys({"P"});
    ASSERT_TRUE(ShowsPad(padY));
    // The arrows give their code pairs, which Wine delivers once the next key comes.
    const int lowered = std::min(padY + 3, 18);
    tmux->SendKeys({"Down", "x"});
    ASSERT_TRUE(ShowsPad(lowered));
    tmux->SendKeys({"Up", "x"});
    ASSERT_TRUE(ShowsPad(lowered - 3));

    // The ball first comes back to the pad's column on row 17, which the pad returns only from a
    // top row of 12 or more.
    tmux->SendKeys({"H", "H"});
    ASSERT_TRUE(ShowsPad(std::max(lowered - 9, 0)));
    ASSERT_TRUE(Shows("missed box", [](const CVtScreen& screen) { return ShowsBox(screen, missedBox); }, 30s));

    // The computer scored one return at the right side and the miss.
    tmux->SendKeys({"Space"});
    ASSERT_TRUE(Shows("court again with the computer's score 20", [](const CVtScreen& screen) {
        const CStatus status = ReadStatus(screen);
        return ShowsFrame(screen) && status.computerScore == 20 && status.playerScore == 0;
    }));

    EXPECT_EQ(EndGame(), 0);
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (argc == 2)
        windowsExe = argv[1];
    return RUN_ALL_TESTS();
}
