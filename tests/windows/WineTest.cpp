// The Windows build, paddle.exe, run under Wine straight in a tmux pane, as a user of a Unix
// terminal would run it: Wine's terminal backend turns the console's cells and attributes into
// the terminal's glyphs and colours, and decodes the terminal's bytes into keys. What the
// console holds, cell by cell, and the keys as the console gives them are checked through the
// console driver (WineConsoleTest.cpp); this checks what only a Unix terminal shows.
//
// Through the terminal Wine 8 never passes on a lone Esc or the function keys, and an arrow only
// once a character key follows it: the test ends the game with two ESC bytes sent as one piece,
// which Wine reports as one Esc, opens the help box with ';', and follows the arrow with 'x'.

#include "CScratchDirectory.h"
#include "CTmux.h"
#include "GameScreen.h"
#include "PollUntil.h"
#include "RequireTools.h"
#include "Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

extern std::string paddleExe;

namespace {

using namespace std::chrono_literals;

class CWineInTerminal : public testing::Test {
protected:
    void SetUp() override
    {
        if (!RequireTools({"wine", "tmux"}))
            return;
        // Plain timeout would put wine in a background process group, where it stops.
        tmux = std::make_unique<CTmux>("timeout --foreground 120 wine " + ShellQuote(paddleExe) + "; echo $? >" +
                                       ShellQuote(scratch.Path() + "/exit-code"));
    }

    // The pane as a screen. Wine's terminal backend sends the console's black background as the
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

    // Reads the pane until the check passes or the timeout has passed; the result is the check of
    // the last screen read.
    testing::AssertionResult Shows(const std::function<testing::AssertionResult(const CVtScreen&)>& check,
                                   std::chrono::milliseconds timeout = 10s)
    {
        testing::AssertionResult result = testing::AssertionFailure() << "the pane was never read";
        PollUntil([&] { return static_cast<bool>(result = check(Screen())); }, timeout);
        return result;
    }

    CScratchDirectory scratch{"wine"};  // declared first: removed after the tmux server has ended
    std::unique_ptr<CTmux> tmux;
};

TEST_F(CWineInTerminal, ShowsTheGameInItsGlyphsAndColoursAndTakesTheTerminalsKeys)
{
    ASSERT_TRUE(Shows([](const CVtScreen& screen) { return ShowsBox(screen, introBox); }));
    tmux->SendKeys({"Space"});
    ASSERT_TRUE(Shows(ShowsFrame));

    tmux->SendKeys({"Tab"});
    ASSERT_TRUE(
        Shows([](const CVtScreen& screen) { return ShowsText(screen, 62, 23, "cheat off  ", ansi::brightWhite, ansi::red); }));
    int padY = -1;
    ASSERT_TRUE(Shows([&](const CVtScreen& screen) {
        padY = ReadStatus(screen).padY;
        return padY >= 0 && PadTop(screen, 5) == padY ? testing::AssertionSuccess() : testing::AssertionFailure();
    }));
    tmux->SendKeys({"Down", "x"});
    ASSERT_TRUE(Shows([&](const CVtScreen& screen) {
        const int lowered = std::min(padY + 3, 18);
        if (ReadStatus(screen).padY == lowered && PadTop(screen, 5) == lowered)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the pad is not at row " << lowered << "\n" << screen.Picture();
    }));

    tmux->SendHex("3b");  // ';': tmux would take a lone ";" argument as the end of its command
    ASSERT_TRUE(Shows([](const CVtScreen& screen) { return ShowsBox(screen, helpBox); }));
    tmux->SendKeys({"Space"});
    ASSERT_TRUE(Shows(ShowsFrame));

    tmux->SendHex("1b 1b");
    ASSERT_TRUE(PollUntil([&] { return !tmux->Running(); }, 10s));
    int code = -1;
    std::ifstream(scratch.Path() + "/exit-code") >> code;
    EXPECT_EQ(code, 0);
}

}  // namespace
