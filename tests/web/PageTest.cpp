// The game played in its web page, in headless Chromium and Firefox, with key presses on the
// browser's keyboard: what the page's terminal shows, cell by cell in its colours, the page's
// offer to play again, the keys it keeps from the browser, and the bytes its terminal is sent,
// against those the real binary sends a pseudo-terminal. Then the page's layout in windows of
// several sizes, and in Chromium's emulation of phones and a tablet, played with taps on its bar
// of keys and swipes on its terminal; and the page opened as a file. No test of the served page
// may leave an error reported by it.
#include "CBrowserPage.h"
#include "CPtyProcess.h"
#include "CaseName.h"
#include "GameScreen.h"
#include "PollUntil.h"
#include "RequireTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <set>
#include <string_view>

namespace {

using namespace std::chrono_literals;

// A browser, by the driver's name for it.
struct CBrowser {
    const char* name;
};
const CBrowser browsers[] = {{"chromium"}, {"firefox"}};

// Each case of a table in each browser, named by both.
template <typename Case>
struct CInBrowser {
    std::string name;
    const char* browser;
    Case of;
};

template <typename Case, std::size_t count>
std::vector<CInBrowser<Case>> InEachBrowser(const Case (&cases)[count])
{
    std::vector<CInBrowser<Case>> all;
    for (const CBrowser& browser : browsers)
        for (const Case& each : cases)
            all.push_back({std::string(browser.name) + "_" + each.name, browser.name, each});
    return all;
}

// The browser's program, as the driver finds it: named by PADDLE_CHROMIUM or PADDLE_FIREFOX, or
// Debian's on PATH.
std::string BrowserProgram(const std::string& browser)
{
    const bool chromium = browser == "chromium";
    const char* setting = std::getenv(chromium ? "PADDLE_CHROMIUM" : "PADDLE_FIREFOX");
    return setting != nullptr && *setting != '\0' ? setting : chromium ? "chromium" : "firefox-esr";
}

// Whether the text names each of `named` and none of `unnamed`, as words: runs of letters and
// digits, and a `;` that stands apart (one right after a word is the sentence's).
testing::AssertionResult Names(const std::string& text, const std::vector<std::string>& named,
                               const std::vector<std::string>& unnamed)
{
    std::set<std::string> words;
    std::string word;
    for (const char c : text + " ") {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
            word += c;
        } else if (!word.empty()) {
            words.insert(word);
            word.clear();
        } else if (c == ';') {
            words.insert(";");
        }
    }
    for (const std::string& each : named) {
        if (words.count(each) == 0)
            return testing::AssertionFailure() << "\"" << text << "\" does not name " << each;
    }
    for (const std::string& each : unnamed) {
        if (words.count(each) != 0)
            return testing::AssertionFailure() << "\"" << text << "\" names " << each;
    }
    return testing::AssertionSuccess();
}

// What only a keyboard has: the pad's letter keys, the help's `;` and Enter, which plays again.
const std::vector<std::string> keyboardOnlyKeys = {"H", "P", ";", "Enter"};

class PageTest : public testing::Test {
protected:
    // Opens the page; skipped, or failed in CI, where node, the browser or the page is missing.
    void Open(const CBrowserPage::COptions& options)
    {
        if (!RequireTools({"node", BrowserProgram(options.browser)}) ||
            !RequireFiles({PADDLE_PAGE_DIR "/index.html", PADDLE_PAGE_DRIVER},
                          "cmake --preset web && cmake --build --preset web, and npm for the driver"))
            return;
        page = std::make_unique<CBrowserPage>(PADDLE_PAGE_DRIVER, PADDLE_PAGE_DIR, options);
        checkErrors = !options.asFile;
    }

    void TearDown() override
    {
        if (page != nullptr && checkErrors) {
            EXPECT_EQ(page->Errors(), std::vector<std::string>{});
        }
    }

    CVtScreen Screen() { return CVtScreen::FromBrowserCells(page->Cells(), 80, 25); }

    // Waits until the screen shows what `condition` looks for; `screen` is the last one read.
    bool WaitFor(const std::function<bool(const CVtScreen&)>& condition, std::chrono::milliseconds timeout = 10s)
    {
        return PollUntil(
            [&] {
                screen = Screen();
                return condition(screen);
            },
            timeout);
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
    bool checkErrors = true;
};

// The page played in each browser, by its keyboard.
class PlayTest : public PageTest, public testing::WithParamInterface<CBrowser> {
protected:
    void SetUp() override { Open({.browser = GetParam().name}); }
};

INSTANTIATE_TEST_SUITE_P(Browsers, PlayTest, testing::ValuesIn(browsers), CaseName<CBrowser>);

TEST_P(PlayTest, TheIntroductionBoxFirstThenTheCourtOnSpaceAndTheBallMovingFrameToFrame)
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

TEST_P(PlayTest, TabSwitchesTheCheatModeAndUpAndDownMoveThePad)
{
    StartPlaying();
    // A click beside the terminal leaves the keys with it: the page gives them back once the click
    // has taken them away, in a task of its own, which on a loaded machine Chromium has run after
    // a key pressed at once, and the key went to the page. A person's key comes later: so does
    // the test's.
    page->Click("keys");
    ASSERT_TRUE(PollUntil([&] { return page->HasFocus(".xterm-helper-textarea"); })) << "the keys stay away from the terminal";
    page->Press("Tab");
    ASSERT_TRUE(WaitForStatus([](const CStatus& status) { return status.cheat == "cheat off  "; })) << screen.Picture();
    const int top = ReadStatus(screen).padY;
    // Each step three rows, from the top the cheat mode left the pad at.
    const struct {
        const char* key;
        int padY;
    } steps[] = {
        {"ArrowUp", std::max(top - 3, 0)}, {"ArrowDown", std::max(top - 3, 0) + 3}, {"ArrowDown", std::max(top - 3, 0) + 6}};
    for (const auto& step : steps) {
        page->Press(step.key);
        ASSERT_TRUE(WaitForStatus([&](const CStatus& status) { return status.padY == step.padY; })) << step.key << "\n"
                                                                                                    << screen.Picture();
        EXPECT_EQ(PadTop(screen, 5), step.padY) << step.key << "\n" << screen.Picture();
    }
    // "cheat on  " leaves the eleventh character of "cheat off  ".
    page->Press("Tab");
    EXPECT_TRUE(WaitForStatus([](const CStatus& status) { return status.cheat == "cheat on   "; })) << screen.Picture();
}

// The keys that open the help box, by their names in the driver.
struct CHelpKey {
    const char* name;
};
const CHelpKey helpKeys[] = {{"F1"}, {"Semicolon"}};

class HelpKeyTest : public PageTest, public testing::WithParamInterface<CInBrowser<CHelpKey>> {
protected:
    void SetUp() override { Open({.browser = GetParam().browser}); }
    std::string Key() const { return GetParam().of.name; }
};

TEST_P(HelpKeyTest, OpensTheHelpBoxWhichAKeyCloses)
{
    StartPlaying();
    page->Press(Key());
    ASSERT_TRUE(WaitForBox(helpBox)) << screen.Picture();
    EXPECT_TRUE(ShowsBox(screen, helpBox));
    page->Press("x");
    ASSERT_TRUE(WaitFor([](const CVtScreen& now) { return ShownBox(now) == nullptr && ShowsFrame(now); })) << screen.Picture();
    // F1 is the game's: the browser's own help never opens.
    const std::vector<std::string> kept = page->KeysKeptFromTheBrowser();
    EXPECT_EQ(std::count(kept.begin(), kept.end(), "F1"), Key() == "F1" ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, HelpKeyTest, testing::ValuesIn(InEachBrowser(helpKeys)), CaseName<CInBrowser<CHelpKey>>);

TEST_P(PlayTest, CtrlCInABoxIsAKeyThatClosesIt)
{
    ASSERT_TRUE(WaitForBox(introBox)) << screen.Picture();
    page->Press("Control+C");
    ASSERT_TRUE(WaitForStatus([](const CStatus&) { return true; })) << screen.Picture();
    const int ballX = ReadStatus(screen).ballX;
    EXPECT_TRUE(WaitForStatus([&](const CStatus& status) { return status.ballX != ballX; })) << "the game does not go on";
}

TEST_P(PlayTest, AMissShowsItsBoxAndTheComputerScores)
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

// Keys in real time: Tab held down for two seconds (repeated key-downs) switches the cheat mode
// while it is held, and stops within a few frames of the last repeat; Esc after a paste of
// thousands of characters ends the game within about a second.
TEST_P(PlayTest, AHeldKeyStopsSoonAfterItIsLetGo)
{
    StartPlaying();
    page->Hold("Tab", 40ms, 2s);
    const auto letGo = std::chrono::steady_clock::now();
    std::string cheat = ReadStatus(Screen()).cheat;
    auto lastChange = letGo;
    PollUntil(
        [&] {
            const std::string now = ReadStatus(Screen()).cheat;
            if (now != cheat && now.rfind("cheat o", 0) == 0) {
                cheat = now;
                lastChange = std::chrono::steady_clock::now();
            }
            return std::chrono::steady_clock::now() - letGo > 1500ms;
        },
        3s);
    const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(lastChange - letGo);
    std::printf("[ FIGURE   ] %s: the cheat field's last change %lld ms after the held Tab was let go\n", GetParam().name,
                static_cast<long long>(after.count()));
    // Room for a browser on a loaded machine, whose own events may lag the driver's: the fault
    // is the field switching on for seconds.
    EXPECT_LE(after, 500ms) << "the cheat field went on switching after the key was let go";
}

TEST_P(PlayTest, EscAfterAFloodEndsTheGameAtOnce)
{
    StartPlaying();
    page->Paste(6000);
    page->Press("Escape");
    const auto pressed = std::chrono::steady_clock::now();
    EXPECT_TRUE(PollUntil([&] { return page->OffersToPlayAgain(); }, 5s)) << "the game did not end";
    const auto ended = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - pressed);
    std::printf("[ FIGURE   ] %s: Esc after a paste of 6,000 characters to the game's end: %lld ms\n", GetParam().name,
                static_cast<long long>(ended.count()));
    EXPECT_LE(ended, 3s);
}

// A swipe's steps as fast as a finger makes them, touchmove events 16 ms apart, in a window of
// either browser: each step is a key of its own, never taken for a key held down, and moves the
// pad. Where a loaded machine sent the events 80 ms or more apart, as a key repeats no more, the
// swipe is made again.
TEST_P(PlayTest, EveryStepOfAFastSwipeMovesThePad)
{
    StartPlaying();
    page->Press("Tab");
    ASSERT_TRUE(WaitForStatus([](const CStatus& status) { return status.cheat == "cheat off  "; })) << screen.Picture();
    const double row = page->Boxes(".xterm-screen").at(0).height / 25;
    bool judged = false;
    for (int attempt = 0; attempt < 3 && !judged; ++attempt) {
        const int top = ReadStatus(screen).padY;
        const int steps = top >= 9 ? -3 : 3;
        const std::vector<double> gaps =
            page->Swipe(static_cast<int>(std::lround((steps * 3 + (steps > 0 ? 0.5 : -0.5)) * row)), 3, 16ms);
        std::string measured;
        for (double gap : gaps) {
            measured += ' ';
            measured += std::to_string(std::lround(gap));
        }
        std::printf("[ FIGURE   ] %s: the swipe's touchmove events came%s ms apart\n", GetParam().name, measured.c_str());
        ASSERT_EQ(gaps.size(), 2u) << "the page did not get three touchmove events";
        const int expected = top + 3 * steps;
        EXPECT_TRUE(WaitForStatus([&](const CStatus& status) { return status.padY == expected; }))
            << "the pad went from " << top << " to " << ReadStatus(screen).padY << ", not " << expected << "\n"
            << screen.Picture();
        judged = *std::max_element(gaps.begin(), gaps.end()) < 80;
    }
    EXPECT_TRUE(judged) << "the machine never sent the swipe's steps within 80 ms of each other";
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

class PlayAgainTest : public PageTest, public testing::WithParamInterface<CInBrowser<CPlayAgain>> {
protected:
    void SetUp() override { Open({.browser = GetParam().browser}); }
};

TEST_P(PlayAgainTest, EscEndsTheGameItsLastScreenStaysAndThePagePlaysAgain)
{
    StartPlaying();
    EXPECT_FALSE(page->OffersToPlayAgain());
    page->Press("Escape");
    ASSERT_TRUE(PollUntil([&] { return page->OffersToPlayAgain(); })) << "no offer to play again";
    EXPECT_TRUE(Names(page->Text("#ended"), {"Enter"}, {})) << "the offer does not name the other way to play again";
    // The last frame erased the ball and the pads; the court and the status bar stay.
    const CVtScreen last = Screen();
    EXPECT_TRUE(ShowsFrame(last));
    EXPECT_TRUE(BallCells(last).empty()) << last.Picture();
    page->Press("Space");  // no game reads it
    EXPECT_EQ(Screen(), last);

    GetParam().of.ask(*page);
    ASSERT_TRUE(WaitForBox(introBox)) << screen.Picture();
    EXPECT_TRUE(ShowsBox(screen, introBox));
    EXPECT_FALSE(page->OffersToPlayAgain());
    // The keys are the terminal's again.
    page->Press("Space");
    EXPECT_TRUE(WaitForStatus([](const CStatus& status) { return status.computerScore == 0; })) << screen.Picture();
}

INSTANTIATE_TEST_SUITE_P(Ways, PlayAgainTest, testing::ValuesIn(InEachBrowser(playAgainWays)), CaseName<CInBrowser<CPlayAgain>>);

// The page's terminal gets, write for write, what the game sends a terminal: the same screen
// buffer, presenter and modes at the same size and in a UTF-8 locale.
TEST_P(PlayTest, IsSentTheBytesThatAPseudoTerminalIsSent)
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
    // The page's own terminal is in the page, and is never asked where its cursor is, nor for the
    // underline cursor, which it has.
    std::string shown;
    ASSERT_TRUE(PollUntil(
        [&] {
            shown = terminal.Output();
            for (const std::string_view asked : {CPseudoTerminal::positionRequest, std::string_view("\x1b[4 q")})
                for (std::size_t at; (at = shown.find(asked)) != std::string::npos;)
                    shown.erase(at, asked.size());
            return shown.size() >= sent.size();
        },
        20s));
    EXPECT_EQ(shown.substr(0, sent.size()), sent);
    terminal.Type("\x1b");
    EXPECT_EQ(terminal.Wait(), 0);
}

// The whole terminal, with its padding, inside the window, the page no wider nor higher than
// the window and shown at its own scale, not zoomed out, and the terminal centred across it.
testing::AssertionResult FitsTheWindow(CBrowserPage& page)
{
    const CBrowserPage::CViewport window = page.Viewport();
    const CBrowserPage::CBox terminal = page.Boxes("#terminal").at(0);
    const CBrowserPage::CBox cells = page.Boxes(".xterm-screen").at(0);
    const auto where = [&] {
        return testing::Message() << "window " << window.width << "x" << window.height << ", page " << window.pageWidth << "x"
                                  << window.pageHeight << ", terminal from (" << terminal.left << ", " << terminal.top << ") to ("
                                  << terminal.Right() << ", " << terminal.Bottom() << "), its cells " << cells.width << "x"
                                  << cells.height;
    };
    if (terminal.left < 0 || terminal.top < 0 || terminal.Right() > window.width || terminal.Bottom() > window.height)
        return testing::AssertionFailure() << "the terminal is not all inside the window: " << where();
    if (cells.left < terminal.left || cells.Right() > terminal.Right() || cells.top < terminal.top ||
        cells.Bottom() > terminal.Bottom())
        return testing::AssertionFailure() << "the terminal's cells overflow it: " << where();
    if (window.pageWidth > window.width || window.pageHeight > window.height)
        return testing::AssertionFailure() << "the page overflows the window: " << where();
    if (window.scale != 1)
        return testing::AssertionFailure() << "the window shows the page at a scale of " << window.scale << ": " << where();
    if (std::abs(terminal.left - (window.width - terminal.Right())) > 1)
        return testing::AssertionFailure() << "the terminal is not centred: " << where();
    return testing::AssertionSuccess();
}

// The font follows the window up as well as down: the terminal is as wide as the window less
// the page's margins, or as high as what the lines under it leave, within a tenth.
testing::AssertionResult FillsTheWindow(CBrowserPage& page)
{
    constexpr double margins = 2 * 8;
    const CBrowserPage::CViewport window = page.Viewport();
    const CBrowserPage::CBox terminal = page.Boxes("#terminal").at(0);
    const CBrowserPage::CBox lines = page.Boxes("#lines").at(0);
    const double spareWidth = window.width - margins - terminal.width;
    const double spareHeight = window.height - margins - (lines.Bottom() - terminal.top);
    if (spareWidth <= 0.1 * (terminal.width + spareWidth) || spareHeight <= 0.1 * (terminal.height + spareHeight))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the terminal, " << terminal.width << "x" << terminal.height << ", leaves the window "
                                       << window.width << "x" << window.height << " unused";
}

// Solid cells meet without a seam of half-lit pixels between them: the seams seen were 27 levels
// of blue and more darker, the rounding where a field meets a solid cell up to 13. Once a frame
// has been drawn, along the middle of the top wall from its first cell to its last, and down the
// status bar's first column across the edge of its two rows, every device pixel is the court's
// blue within 16 levels. Along the middle of the bar's first row, across its fields and the
// solid cells between them, the fields' white text lightens pixels, but none is darker than the
// blue by more: a seam would mix it with the black beneath.
testing::AssertionResult JoinsSolidCells(CBrowserPage& page)
{
    constexpr int blue[] = {0x00, 0x37, 0xda};  // the page's blue, the Windows console's, as R, G, B
    constexpr int tolerance = 16;
    const auto channel = [](std::uint32_t colour, int index) { return static_cast<int>(colour >> (16 - 8 * index)) & 0xff; };
    const auto isBlue = [&](std::uint32_t colour) {
        for (int index = 0; index < 3; ++index) {
            if (std::abs(channel(colour, index) - blue[index]) > tolerance)
                return false;
        }
        return true;
    };
    const auto isNotDarker = [&](std::uint32_t colour) { return channel(colour, 2) >= blue[2] - tolerance; };
    const CBrowserPage::CBox cells = page.Boxes(".xterm-screen").at(0);
    const double width = cells.width / 80;
    const double height = cells.height / 25;
    const struct {
        const char* where;
        CBrowserPage::CBox box;
        std::function<bool(std::uint32_t)> holds;
    } lines[] = {
        {"the top wall", {cells.left + 6.5 * width, cells.top + 0.5 * height, 68 * width, 1}, isBlue},
        {"the status bar's first column", {cells.left + 6.5 * width, cells.top + 22.5 * height, 1, height}, isBlue},
        {"the status bar's first row", {cells.left + 6.5 * width, cells.top + 22.5 * height, 68 * width, 1}, isNotDarker},
    };
    for (const auto& line : lines) {
        for (const auto& [colour, count] : page.Colours(line.box)) {
            if (!line.holds(colour)) {
                char shown[8];
                std::snprintf(shown, sizeof shown, "%06x", colour);
                return testing::AssertionFailure()
                       << count << " device pixels of " << line.where << " are #" << shown << " where the blue #0037da is drawn";
            }
        }
    }
    return testing::AssertionSuccess();
}

// Windows of several sizes, down to a phone's width.
struct CWindow {
    const char* name;  // its size, WIDTHxHEIGHT
};
const CWindow windows[] = {{"640x480"}, {"320x568"}, {"1920x1080"}};

class WindowTest : public PageTest, public testing::WithParamInterface<CInBrowser<CWindow>> {
protected:
    void SetUp() override { Open({.browser = GetParam().browser, .view = std::string("desktop:") + GetParam().of.name}); }
};

TEST_P(WindowTest, ShowsTheWholeTerminalCentredAndNoKeyBar)
{
    ASSERT_TRUE(WaitForBox(introBox)) << screen.Picture();
    EXPECT_TRUE(FitsTheWindow(*page));
    EXPECT_TRUE(FillsTheWindow(*page));
    EXPECT_TRUE(page->Shows("#keys"));
    EXPECT_FALSE(page->Shows("#served"));
    // No touch screen, no key bar: the line under the terminal names the keyboard's keys.
    EXPECT_FALSE(page->Shows("#touch-keys"));
    EXPECT_TRUE(Names(page->Text("#keys"), {"Up", "Down", "H", "P", "Tab", "F1", ";", "Esc"}, {"finger"}));
}

TEST_P(WindowTest, SolidCellsJoinWithoutASeam)
{
    StartPlaying();
    EXPECT_TRUE(JoinsSolidCells(*page));
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowTest, testing::ValuesIn(InEachBrowser(windows)), CaseName<CInBrowser<CWindow>>);

class ResizeTest : public PlayTest {};

TEST_P(ResizeTest, TheTerminalFollowsTheWindowDownAndUp)
{
    ASSERT_TRUE(WaitForBox(introBox)) << screen.Picture();
    const double startWidth = page->Boxes("#terminal").at(0).width;
    for (const char* view : {"desktop:700x500", "desktop:330x600", "desktop:1600x1000"}) {
        page->SetView(view);
        EXPECT_TRUE(PollUntil([&] { return FitsTheWindow(*page) && FillsTheWindow(*page); }))
            << view << ": " << FitsTheWindow(*page).message() << FillsTheWindow(*page).message();
    }
    EXPECT_GT(page->Boxes("#terminal").at(0).width, startWidth);
    EXPECT_EQ(ShownBox(Screen()), &introBox);
}

INSTANTIATE_TEST_SUITE_P(Browsers, ResizeTest, testing::ValuesIn(browsers), CaseName<CBrowser>);

// Chromium's emulation of phones, held upright and on their side, and of a tablet.
struct CDevice {
    const char* name;
    const char* view;
    const char* turned;  // the same device on its other side
};

const CDevice devices[] = {
    {"PhonePortrait", "touch:390x844@3", "touch:844x390@3"},
    {"PhoneLandscape", "touch:844x390@3", "touch:390x844@3"},
    {"Tablet", "touch:820x1180@2", "touch:1180x820@2"},
};

// The bar's keys, each with the name of the same key on the keyboard.
const struct {
    const char* bar;
    const char* keyboard;
} touchKeys[] = {{"Up", "ArrowUp"}, {"Down", "ArrowDown"}, {"Tab", "Tab"}, {"Space", "Space"}, {"F1", "F1"}, {"Esc", "Escape"}};

std::string TouchKey(const std::string& key)
{
    return "#touch-keys button[data-key=" + key + "]";
}

class TouchTest : public PageTest, public testing::WithParamInterface<CDevice> {
protected:
    void SetUp() override { Open({.browser = "chromium", .view = GetParam().view}); }

    // Taps the key bar's button for the key.
    void TapKey(const std::string& key) { page->Tap(TouchKey(key)); }
};

TEST_P(TouchTest, TheTerminalAndTheKeyBarFitTheScreen)
{
    ASSERT_TRUE(WaitForBox(introBox)) << screen.Picture();
    EXPECT_TRUE(FitsTheWindow(*page));
    EXPECT_TRUE(FillsTheWindow(*page));
    ASSERT_TRUE(page->Shows("#touch-keys"));
    const CBrowserPage::CViewport window = page->Viewport();
    const CBrowserPage::CBox terminal = page->Boxes("#terminal").at(0);
    for (const auto& touchKey : touchKeys) {
        const char* key = touchKey.bar;
        const std::vector<CBrowserPage::CBox> buttons = page->Boxes(TouchKey(key));
        ASSERT_EQ(buttons.size(), 1u) << key;
        const CBrowserPage::CBox& button = buttons[0];
        EXPECT_GE(button.width, 44) << key;
        EXPECT_GE(button.height, 44) << key;
        EXPECT_GE(button.top, terminal.Bottom()) << key << ": the bar is not under the terminal";
        EXPECT_TRUE(button.left >= 0 && button.Right() <= window.width && button.Bottom() <= window.height)
            << key << " is not all on the screen: from (" << button.left << ", " << button.top << ") to (" << button.Right()
            << ", " << button.Bottom() << ")";
    }
    // The soft keyboard stays closed: it has none of the game's keys.
    EXPECT_EQ(page->Attribute(".xterm-helper-textarea", "inputmode"), "none");
}

TEST_P(TouchTest, TapsAndSwipesPlayTheGame)
{
    ASSERT_TRUE(WaitForBox(introBox)) << screen.Picture();
    TapKey("Space");
    ASSERT_TRUE(WaitForStatus([](const CStatus& status) { return status.cheat == "cheat on  " + Solid(1); })) << screen.Picture();
    TapKey("Tab");
    ASSERT_TRUE(WaitForStatus([](const CStatus& status) { return status.cheat == "cheat off  "; })) << screen.Picture();
    int top = ReadStatus(screen).padY;

    // A swipe sends a key for every three rows the finger travels, the pad's step.
    const double row = page->Boxes(".xterm-screen").at(0).height / 25;
    const auto swipe = [&](int steps) {
        return [&, steps] {
            const int distance = static_cast<int>(steps * 3 * row + (steps > 0 ? row : -row));
            page->Swipe(distance, std::max(1, std::abs(distance) / 4), 0ms);
        };
    };
    const struct {
        const char* how;
        std::function<void()> act;
        int rows;
    } moves[] = {
        {"Up tapped", [&] { TapKey("Up"); }, -3},
        {"Down tapped", [&] { TapKey("Down"); }, 3},
        {"swiped up two steps", swipe(-2), -6},
        {"swiped down two steps", swipe(2), 6},
    };
    for (const auto& move : moves) {
        const int expected = std::clamp(top + move.rows, 0, 18);
        move.act();
        ASSERT_TRUE(WaitForStatus([&](const CStatus& status) { return status.padY == expected; }))
            << move.how << " from " << top << "\n"
            << screen.Picture();
        EXPECT_EQ(PadTop(screen, 5), expected) << move.how << "\n" << screen.Picture();
        top = expected;
    }

    TapKey("F1");
    ASSERT_TRUE(WaitForBox(helpBox)) << screen.Picture();
    TapKey("Space");
    ASSERT_TRUE(WaitFor([](const CVtScreen& now) { return ShownBox(now) == nullptr && ShowsFrame(now); })) << screen.Picture();

    EXPECT_FALSE(page->OffersToPlayAgain());
    TapKey("Esc");
    ASSERT_TRUE(PollUntil([&] { return page->OffersToPlayAgain(); })) << "no offer to play again";
    page->Tap("#again");
    ASSERT_TRUE(WaitForBox(introBox)) << screen.Picture();
    TapKey("Space");
    EXPECT_TRUE(WaitForStatus([](const CStatus& status) { return status.computerScore == 0; })) << screen.Picture();
}

TEST_P(TouchTest, SolidCellsJoinWithoutASeam)
{
    ASSERT_TRUE(WaitForBox(introBox)) << screen.Picture();
    TapKey("Space");
    ASSERT_TRUE(WaitForStatus([](const CStatus&) { return true; })) << screen.Picture();
    EXPECT_TRUE(JoinsSolidCells(*page));
}

// A tap on a key of the bar hands the game what the key sends from the keyboard, as a press of its
// own where the keyboard's may be a held key's repeat: each pair read back from the input the page
// handed the game, a tap then a key press.
TEST_P(TouchTest, EachKeyOfTheBarSendsWhatTheKeyboardSends)
{
    ASSERT_TRUE(WaitForBox(introBox)) << screen.Picture();
    for (const auto& key : touchKeys) {
        const std::size_t before = page->Inputs().size();
        TapKey(key.bar);
        page->Press(key.keyboard);
        std::vector<CBrowserPage::CInput> inputs;
        ASSERT_TRUE(PollUntil([&] { return (inputs = page->Inputs()).size() >= before + 2; })) << key.bar;
        ASSERT_EQ(inputs.size(), before + 2) << key.bar;
        EXPECT_EQ(inputs[before].bytes, inputs[before + 1].bytes) << key.bar;
        EXPECT_FALSE(inputs[before].fromKeyboard) << key.bar;
        EXPECT_TRUE(inputs[before + 1].fromKeyboard) << key.bar;
    }
}

// The lines under the terminal name the bar's keys and the swipe, and no key that only a
// keyboard has, during play and once the game has ended.
TEST_P(TouchTest, TheLinesUnderTheTerminalNameTheBarAndTheSwipeNotTheKeyboard)
{
    ASSERT_TRUE(WaitForBox(introBox)) << screen.Picture();
    std::vector<std::string> barKeys;
    for (const auto& key : touchKeys)
        barKeys.push_back(key.bar);
    barKeys.push_back("finger");
    EXPECT_TRUE(Names(page->Text("#keys"), barKeys, keyboardOnlyKeys));
    TapKey("Esc");
    ASSERT_TRUE(PollUntil([&] { return page->OffersToPlayAgain(); })) << "no offer to play again";
    EXPECT_TRUE(Names(page->Text("#ended"), {}, keyboardOnlyKeys));
}

// Turned on its side and back, the device shows the whole terminal again.
TEST_P(TouchTest, FollowsARotation)
{
    ASSERT_TRUE(WaitForBox(introBox)) << screen.Picture();
    for (const char* next : {GetParam().turned, GetParam().view}) {
        page->SetView(next);
        EXPECT_TRUE(PollUntil([&] { return FitsTheWindow(*page) && FillsTheWindow(*page); }))
            << next << ": " << FitsTheWindow(*page).message() << FillsTheWindow(*page).message();
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, TouchTest, testing::ValuesIn(devices), CaseName<CDevice>);

// Opened as a file, the page plays in Firefox, which runs its module from a file, and in
// Chromium, which does not, it says that it has to be served, and how.
struct CFileCase {
    const char* name;  // the browser's
    bool plays;
};

class FileTest : public PageTest, public testing::WithParamInterface<CFileCase> {
protected:
    void SetUp() override { Open({.browser = GetParam().name, .asFile = true}); }
};

TEST_P(FileTest, PlaysOrSaysThePageHasToBeServedAndHow)
{
    if (GetParam().plays) {
        ASSERT_TRUE(PollUntil([&] { return page->Shows(".xterm-screen"); })) << "no terminal";
        ASSERT_TRUE(WaitForBox(introBox)) << screen.Picture();
        EXPECT_FALSE(page->Shows("#served"));
        return;
    }
    ASSERT_TRUE(PollUntil([&] { return page->Shows("#served"); })) << "no word of why the page does not play";
    EXPECT_NE(page->Text("#served").find("python3 -m http.server --bind 127.0.0.1 --directory build-web/web 8000"),
              std::string::npos)
        << page->Text("#served");
    // Nor is an empty terminal beside it.
    EXPECT_FALSE(page->Shows("#terminal"));
    EXPECT_FALSE(page->Shows(".xterm-screen"));
}

const CFileCase fileCases[] = {{"chromium", false}, {"firefox", true}};

INSTANTIATE_TEST_SUITE_P(Browsers, FileTest, testing::ValuesIn(fileCases), CaseName<CFileCase>);

}  // namespace
