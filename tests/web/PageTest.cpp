// The game played in its web page, in headless Chromium, with key presses on the browser's
// keyboard: what the page's terminal shows, cell by cell in its colours, the page's offer to play
// again, the keys it keeps from the browser, and the bytes its terminal is sent, against those
// the real binary sends a pseudo-terminal. No test may leave an error reported by the page.
#include "CBrowserPage.h"
#include "CPtyProcess.h"
#include "CaseName.h"
#include "GameScreen.h"
#include "PollUntil.h"
#include "RequireTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <numeric>

namespace {

using namespace std::chrono_literals;

// PADDLE_CHROMIUM, as the driver finds it, or chromium on PATH.
std::string Chromium()
{
    const char* setting = std::getenv("PADDLE_CHROMIUM");
    return setting != nullptr && *setting != '\0' ? setting : "chromium";
}

class PageTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!RequireTools({"node", Chromium()}) ||
            !RequireFiles({PADDLE_PAGE_DIR "/index.html", PADDLE_PAGE_DRIVER},
                          "cmake --preset web && cmake --build --preset web, and npm for the driver"))
            return;
        page = std::make_unique<CBrowserPage>(PADDLE_PAGE_DRIVER, PADDLE_PAGE_DIR);
    }

    void TearDown() override
    {
        if (page != nullptr) {
            EXPECT_EQ(page->Errors(), std::vector<std::string>{});
        }
    }

    CVtScreen Screen() { return CVtScreen::FromBrowserCells(page->Cells(), 80, 25); }

    // Waits until the screen shows what `condition` looks for; `screen` is the last one read.
    bool WaitFor(const std::function<bool(const CVtScreen&)>& condition, std::chrono::milliseconds timeout = 10s)
    {
        return PollUntil([&] {
            screen = Screen();
            return condition(screen);
        }, timeout);
    }
    bool WaitForStatus(const std::function<bool(const CStatus&)>& condition, std::chrono::milliseconds timeout = 10s)
    {
        return WaitFor([&](const CVtScreen& now) { return ShowsFrame(now) && condition(ReadStatus(now)); }, timeout);
    }
    bool WaitForBox(const CBox& box)
    {
        return WaitFor([&](const CVtScreen& now) { return ShownBox(now) == &box; });
    }

    // Closes the introduction box and waits for the first frames of play.
    void StartPlaying()
    {
        ASSERT_TRUE(WaitForBox(introBox)) << screen.Picture();
        page->Press("Space");
        ASSERT_TRUE(WaitForStatus([](const CStatus&) { return true; })) << screen.Picture();
    }

    std::unique_ptr<CBrowserPage> page;
    CVtScreen screen{80, 25};
};

TEST_F(PageTest, TheIntroductionBoxFirstThenTheCourtOnSpaceAndTheBallMovingFrameToFrame)
{
    ASSERT_TRUE(WaitForBox(introBox)) << screen.Picture();
    EXPECT_TRUE(ShowsBox(screen, introBox));
    EXPECT_EQ(page->Cursor(), CursorAfter(introBox));
    // The box alone, on the blank terminal the page opened with.
    for (int y = 0; y < 25; ++y) {
        const bool boxRow = y >= 8 && y <= 16;
        EXPECT_EQ(screen.Text(0, y, boxRow ? 10 : 80), std::string(boxRow ? 10 : 80, ' ')) << "row " << y;
        if (boxRow) {
            EXPECT_EQ(screen.Text(71, y, 9), std::string(9, ' ')) << "row " << y;
        }
    }

    page->Press("Space");
    ASSERT_TRUE(WaitForStatus([](const CStatus&) { return true; })) << screen.Picture();
    EXPECT_TRUE(ShowsFrame(screen));
    CStatus status = ReadStatus(screen);
    EXPECT_EQ(status.padX, 5);
    EXPECT_EQ(status.playerScore, 0);
    EXPECT_EQ(status.computerScore, 0);
    EXPECT_EQ(status.cheat, "cheat on  " + Solid(1));
    EXPECT_EQ(PadTop(screen, 75), 12) << screen.Picture();

    // Each frame shows the ball a diagonal step on from where its status field, written after
    // the frame was shown, said it was.
    for (int read = 0; read < 3; ++read) {
        const int ballX = status.ballX;
        ASSERT_TRUE(WaitForStatus([&](const CStatus& now) { return now.ballX != ballX; })) << screen.Picture();
        status = ReadStatus(screen);
        const auto ball = BallCells(screen);
        ASSERT_EQ(ball.size(), 1u) << screen.Picture();
        EXPECT_EQ(std::abs(ball[0].first - status.ballX), 1) << screen.Picture();
        EXPECT_EQ(std::abs(ball[0].second - status.ballY), 1) << screen.Picture();
    }
}

TEST_F(PageTest, TabSwitchesTheCheatModeAndUpAndDownMoveThePad)
{
    StartPlaying();
    // A click beside the terminal leaves the keys with it.
    page->Click("keys");
    page->Press("Tab");
    ASSERT_TRUE(WaitForStatus([](const CStatus& status) { return status.cheat == "cheat off  "; })) << screen.Picture();
    const int top = ReadStatus(screen).padY;
    // Each step three rows, from the top the cheat mode left the pad at.
    const struct {
        const char* key;
        int padY;
    } steps[] = {{"ArrowUp", std::max(top - 3, 0)}, {"ArrowDown", std::max(top - 3, 0) + 3}, {"ArrowDown", std::max(top - 3, 0) + 6}};
    for (const auto& step : steps) {
        page->Press(step.key);
        ASSERT_TRUE(WaitForStatus([&](const CStatus& status) { return status.padY == step.padY; }))
            << step.key << "\n" << screen.Picture();
        EXPECT_EQ(PadTop(screen, 5), step.padY) << step.key << "\n" << screen.Picture();
    }
    // "cheat on  " leaves the eleventh character of "cheat off  ".
    page->Press("Tab");
    EXPECT_TRUE(WaitForStatus([](const CStatus& status) { return status.cheat == "cheat on   "; })) << screen.Picture();
}

struct CHelpKey {
    const char* name;
    const char* key;  // by Playwright's name
};

const CHelpKey helpKeys[] = {{"F1", "F1"}, {"Semicolon", "Semicolon"}};

class HelpKeyTest : public PageTest, public testing::WithParamInterface<CHelpKey> {};

TEST_P(HelpKeyTest, OpensTheHelpBoxWhichAKeyCloses)
{
    StartPlaying();
    page->Press(GetParam().key);
    ASSERT_TRUE(WaitForBox(helpBox)) << screen.Picture();
    EXPECT_TRUE(ShowsBox(screen, helpBox));
    page->Press("x");
    ASSERT_TRUE(WaitFor([](const CVtScreen& now) { return ShownBox(now) == nullptr && ShowsFrame(now); })) << screen.Picture();
    // F1 is the game's: the browser's own help never opens.
    const std::vector<std::string> kept = page->KeysKeptFromTheBrowser();
    EXPECT_EQ(std::count(kept.begin(), kept.end(), "F1"), std::string(GetParam().key) == "F1" ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, HelpKeyTest, testing::ValuesIn(helpKeys), CaseName<CHelpKey>);

TEST_F(PageTest, CtrlCInABoxIsAKeyThatClosesIt)
{
    ASSERT_TRUE(WaitForBox(introBox)) << screen.Picture();
    page->Press("Control+C");
    ASSERT_TRUE(WaitForStatus([](const CStatus&) { return true; })) << screen.Picture();
    const int ballX = ReadStatus(screen).ballX;
    EXPECT_TRUE(WaitForStatus([&](const CStatus& status) { return status.ballX != ballX; })) << "the game does not go on";
}

TEST_F(PageTest, AMissShowsItsBoxAndTheComputerScores)
{
    StartPlaying();
    ASSERT_TRUE(WaitForStatus([](const CStatus& status) { return status.computerScore == 10; })) << screen.Picture();
    // With the cheat mode off the pad stays where it was and misses the ball.
    page->Press("Tab");
    ASSERT_TRUE(WaitFor([](const CVtScreen& now) { return ShownBox(now) == &missedBox; }, 20s)) << screen.Picture();
    EXPECT_TRUE(ShowsBox(screen, missedBox));
    page->Press("Space");
    ASSERT_TRUE(WaitForStatus([](const CStatus& status) { return status.computerScore == 20; })) << screen.Picture();
    EXPECT_EQ(ReadStatus(screen).playerScore, 0);
}

// The two ways to play again once Esc has ended the game.
struct CPlayAgain {
    const char* name;
    void (*ask)(CBrowserPage& page);
};

const CPlayAgain playAgainWays[] = {
    {"Enter", [](CBrowserPage& page) { page.Press("Enter"); }},
    {"Button", [](CBrowserPage& page) { page.Click("again"); }},
};

class PlayAgainTest : public PageTest, public testing::WithParamInterface<CPlayAgain> {};

TEST_P(PlayAgainTest, EscEndsTheGameItsLastScreenStaysAndThePagePlaysAgain)
{
    StartPlaying();
    EXPECT_FALSE(page->OffersToPlayAgain());
    page->Press("Escape");
    ASSERT_TRUE(PollUntil([&] { return page->OffersToPlayAgain(); })) << "no offer to play again";
    // The last frame erased the ball and the pads; the court and the status bar stay.
    const CVtScreen last = Screen();
    EXPECT_TRUE(ShowsFrame(last));
    EXPECT_TRUE(BallCells(last).empty()) << last.Picture();
    page->Press("Space");  // no game reads it
    EXPECT_EQ(Screen(), last);

    GetParam().ask(*page);
    ASSERT_TRUE(WaitForBox(introBox)) << screen.Picture();
    EXPECT_TRUE(ShowsBox(screen, introBox));
    EXPECT_FALSE(page->OffersToPlayAgain());
    // The keys are the terminal's again.
    page->Press("Space");
    EXPECT_TRUE(WaitForStatus([](const CStatus& status) { return status.computerScore == 0; })) << screen.Picture();
}

INSTANTIATE_TEST_SUITE_P(Ways, PlayAgainTest, testing::ValuesIn(playAgainWays), CaseName<CPlayAgain>);

// The page's terminal gets, write for write, what the game sends a terminal: the same screen
// buffer, presenter and modes at the same size and in a UTF-8 locale.
TEST_F(PageTest, IsSentTheBytesThatAPseudoTerminalIsSent)
{
    constexpr std::size_t frames = 40;
    CPtyProcess terminal({PADDLE_BINARY}, CPtyProcess::COptions{});
    ASSERT_TRUE(PollUntil([&] { return ShownBox(terminal.Screen()) == &introBox; })) << terminal.Screen().Picture();
    terminal.Type(" ");
    ASSERT_TRUE(WaitForBox(introBox)) << screen.Picture();
    page->Press("Space");

    // The first write sets the terminal's modes, the second shows the introduction box.
    std::vector<std::string> writes;
    ASSERT_TRUE(PollUntil([&] { return (writes = page->Writes()).size() >= frames + 2; }, 20s));
    writes.resize(frames + 2);
    const std::string sent = std::accumulate(writes.begin(), writes.end(), std::string());
    // The page's own terminal is in the page, and is never asked where its cursor is.
    std::string shown;
    ASSERT_TRUE(PollUntil([&] {
        shown = terminal.Output();
        for (std::size_t at; (at = shown.find(CPtyProcess::positionRequest)) != std::string::npos;)
            shown.erase(at, std::string_view(CPtyProcess::positionRequest).size());
        return shown.size() >= sent.size();
    }, 20s));
    EXPECT_EQ(shown.substr(0, sent.size()), sent);
    terminal.Type("\x1b");
    EXPECT_EQ(terminal.Wait(), 0);
}

}  // namespace
