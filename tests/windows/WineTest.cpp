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
#include "CVtScreen.h"
#include "GameScreen.h"
#include "PollUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

std::string windowsExe;

constexpr int boxLeft = 10;
constexpr int boxTop = 8;
constexpr int boxRight = 70;
constexpr int boxBottom = 16;

std::string Dump(const CVtScreen& screen)
{
    std::string text;
    for (int y = 0; y < screen.Rows(); ++y)
        text += screen.Row(y) + "\n";
    return text;
}

bool HasText(const CVtScreen& screen, const std::string& text)
{
    for (int y = 0; y < screen.Rows(); ++y)
        if (screen.Row(y).find(text) != std::string::npos)
            return true;
    return false;
}

bool IsCell(const CVtScreen& screen, int x, int y, const std::string& glyph, int foreground, int background)
{
    const CVtScreen::CCell& cell = screen.At(x, y);
    return Utf8(cell.character) == glyph && cell.foreground == foreground && cell.background == background;
}

// A text at its place, every character in the given colours.
bool IsText(const CVtScreen& screen, int x, int y, const std::string& text, int foreground, int background)
{
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!IsCell(screen, x + static_cast<int>(i), y, text.substr(i, 1), foreground, background))
            return false;
    return true;
}

// The double-line frame of a message box, bright white on red, and its title over the top edge.
bool IsBox(const CVtScreen& screen, const std::string& title)
{
    const auto frame = [&](int x, int y, const char* glyph) {
        return IsCell(screen, x, y, glyph, ansi::brightWhite, ansi::red);
    };
    if (!frame(boxLeft, boxTop, "\u2554") || !frame(boxRight, boxTop, "\u2557") ||
        !frame(boxLeft, boxBottom, "\u255A") || !frame(boxRight, boxBottom, "\u255D"))
        return false;
    for (int x = boxLeft + 1; x < boxRight; ++x)
        if ((x < 16 || x >= 16 + static_cast<int>(title.size())) && !frame(x, boxTop, "\u2550"))
            return false;
    for (int x = boxLeft + 1; x < boxRight; ++x)
        if (!frame(x, boxBottom, "\u2550"))
            return false;
    for (int y = boxTop + 1; y < boxBottom; ++y)
        if (!frame(boxLeft, y, "\u2551") || !frame(boxRight, y, "\u2551"))
            return false;
    return IsText(screen, 16, boxTop, title, ansi::brightWhite, ansi::red);
}

// The top wall and both status rows in blue, apart from the fields written over them.
bool IsCourt(const CVtScreen& screen)
{
    for (int x = 6; x <= 74; ++x)
        if (!IsCell(screen, x, 0, solidBlock, ansi::blue, screen.At(x, 0).background))
            return false;
    for (const int y : {22, 23})
        if (!IsCell(screen, 6, y, solidBlock, ansi::blue, screen.At(6, y).background) ||
            !IsCell(screen, 74, y, solidBlock, ansi::blue, screen.At(74, y).background))
            return false;
    return true;
}

std::vector<int> Rows(int first, int last)
{
    std::vector<int> rows;
    for (int y = first; y <= last; ++y)
        rows.push_back(y);
    return rows;
}

class CWineGame : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(windowsExe.empty()) << "usage: paddle_wine_tests PATH/TO/paddle.exe";
        // Plain timeout would put wine in a background process group, where it stops.
        tmux = std::make_unique<CTmux>("timeout --foreground 120 wine " + ShellQuote(windowsExe) +
                                       "; echo $? >" + ShellQuote(scratch.Path() + "/exit-code"));
    }

    // The pane as a screen: each captured row written at its place, colours and all.
    CVtScreen Screen()
    {
        const std::string capture = RunCommand("tmux -L " + tmux->Name() + " capture-pane -p -e -N");
        CVtScreen screen(80, 25);
        std::istringstream rows(capture);
        std::string row;
        for (int y = 1; std::getline(rows, row); ++y)
            screen.Feed("\x1b[" + std::to_string(y) + ";1H" + row);
        return screen;
    }

    // Polls the pane until the condition holds; the failure shows the last screen seen.
    ::testing::AssertionResult Shows(const std::string& what, const std::function<bool(const CVtScreen&)>& condition,
                                     std::chrono::milliseconds timeout = 10s)
    {
        CVtScreen screen(80, 25);
        if (PollUntil([&] {
                screen = Screen();
                return condition(screen);
            }, timeout))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no " << what << " on the screen:\n" << Dump(screen);
    }

    ::testing::AssertionResult ShowsPad(int padY)
    {
        return Shows("pad at Y=" + std::to_string(padY), [&](const CVtScreen& screen) {
            return ReadStatus(screen).padY == padY && SolidRows(screen, 5) == Rows(padY, padY + 3);
        });
    }

    ::testing::AssertionResult OpenCourt()
    {
        ::testing::AssertionResult intro =
            Shows("introduction box", [](const CVtScreen& screen) { return IsBox(screen, "Player vs. Computer"); });
        if (!intro)
            return intro;
        tmux->SendKeys({"Space"});
        return Shows("court", IsCourt);
    }

    ::testing::AssertionResult SwitchCheat(const std::string& field)
    {
        tmux->SendKeys({"Tab"});
        return Shows("cheat field \"" + field + "\"", [&](const CVtScreen& screen) {
            return IsText(screen, 62, 23, field, ansi::brightWhite, ansi::red);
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
    ASSERT_TRUE(Shows("introduction box", [](const CVtScreen& screen) {
        return IsBox(screen, "Player vs. Computer") &&
               IsText(screen, 15, 10, "The Cheat' pad will track  ball movement' is enabled", ansi::brightWhite, ansi::red) &&
               IsText(screen, 15, 11, "press <TAB> to enable or disable the cheat.", ansi::brightWhite, ansi::red) &&
               IsText(screen, 15, 13, "press press space to continue", ansi::brightWhite, ansi::red);
    }));

    tmux->SendKeys({"Space"});
    ASSERT_TRUE(Shows("court with its status bar", [](const CVtScreen& screen) {
        return IsCourt(screen) && !HasText(screen, "Player vs. Computer") &&
               IsText(screen, 7, 22, "ball  X=", ansi::brightWhite, ansi::blue) &&
               IsText(screen, 7, 23, "pad   X=5,Y=", ansi::brightWhite, ansi::blue) &&
               IsText(screen, 32, 22, "Your Score:       0 ", ansi::brightWhite, ansi::blue) &&
               IsText(screen, 32, 23, "Computers Score:  0 ", ansi::brightWhite, ansi::red) &&
               IsText(screen, 62, 22, "<F1> Help", ansi::brightWhite, ansi::blue) &&
               IsText(screen, 62, 23, "cheat on  ", ansi::brightWhite, ansi::red);
    }));

    // The ball and the pads are drawn bright white each frame and erased black on black.
    std::vector<std::pair<int, int>> firstBall;
    int firstBallX = -1;
    ASSERT_TRUE(Shows("ball and both pads", [&](const CVtScreen& screen) {
        firstBall = BallCells(screen);
        firstBallX = ReadStatus(screen).ballX;
        return firstBall.size() == 1 && firstBallX >= 0 && SolidRows(screen, 5).size() == 4 &&
               SolidRows(screen, 75).size() == 4;
    }));
    ASSERT_TRUE(Shows("ball moving and its status field changing", [&](const CVtScreen& screen) {
        const std::vector<std::pair<int, int>> ball = BallCells(screen);
        return ball.size() == 1 && ball != firstBall && ReadStatus(screen).ballX != firstBallX;
    }));

    ASSERT_TRUE(SwitchCheat("cheat off  "));
    ASSERT_TRUE(SwitchCheat("cheat on  "));

    tmux->SendHex("3b");  // ';': tmux would take a lone ";" argument as the end of its command
    ASSERT_TRUE(Shows("help box", [](const CVtScreen& screen) {
        return IsBox(screen, "Bivo Game, Player vs Computer") && IsText(screen, 18, 10, "Controls  ", ansi::brightWhite, ansi::red) &&
               IsText(screen, 18, 13, "<TAB>  cheat mode ON/OFF", ansi::brightWhite, ansi::red) &&
               IsText(screen, 18, 15, "press any key to continue", ansi::brightWhite, ansi::red);
    }));
    tmux->SendKeys({"Space"});
    ASSERT_TRUE(Shows("court again, the help box closed", [](const CVtScreen& screen) {
        return !HasText(screen, "Controls") && !HasText(screen, "\u2554") && BallCells(screen).size() == 1;
    }));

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
        return padY >= 0 && SolidRows(screen, 5) == Rows(padY, padY + 3);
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
    ASSERT_TRUE(Shows("missed box", [](const CVtScreen& screen) {
        return IsBox(screen, "You missed") &&
               IsText(screen, 18, 11, "The ball has missed the paddle", ansi::brightWhite, ansi::red) &&
               IsText(screen, 18, 12, "press press space to continue", ansi::brightWhite, ansi::red);
    }, 30s));

    // The computer scored one return at the right side and the miss.
    tmux->SendKeys({"Space"});
    ASSERT_TRUE(Shows("court again with the computer's score 20", [](const CVtScreen& screen) {
        const CStatus status = ReadStatus(screen);
        return !HasText(screen, "You missed") && status.computerScore == 20 && status.playerScore == 0;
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
