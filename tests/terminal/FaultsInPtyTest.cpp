// The real game on a pseudo-terminal of the test's own, under the faults a terminal emulator
// cannot stage on cue: signals a few microseconds into the start or the end, a terminal that
// stops taking output, one that hangs up, absurd sizes, and Esc with a key a set number of
// milliseconds after it or at the end of thousands in one write. Every way out hands the modes
// back.
#include "CPtyProcess.h"
#include "CVtScreen.h"
#include "CaseName.h"
#include "GameScreen.h"
#include "PollUntil.h"
#include "ProcessInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string_view>
#include <sys/ioctl.h>
#include <thread>
#include <utility>

namespace {

using namespace std::chrono_literals;
using CClock = std::chrono::steady_clock;

bool IntroBoxShown(const CPtyProcess& game)
{
    return ShownBox(game.Screen()) == &introBox;
}

// The court's top wall: the game is past the introduction box.
bool CourtShown(const CPtyProcess& game)
{
    return ShowsText(game.Screen(), 6, 0, Solid(69), ansi::blue, ansi::black);
}

// The cursor's shape that TERM=xterm-256color's Se gives back: a steady block.
constexpr int xtermOwnCursorShape = 2;

// The cursor's shape the terminal shows is its own: never asked for, or given back as the type's
// Se gives it (which a way out in the moment before the first frame sends without the request),
// not the underline.
void ExpectOwnCursorShape(const std::string& output, const std::string& what)
{
    CVtScreen screen(80, 25);
    screen.Feed(output);
    EXPECT_TRUE(screen.CursorShape() == 0 || screen.CursorShape() == xtermOwnCursorShape)
        << what << ": the cursor's shape not given back: " << screen.CursorShape();
}

// The terminal as the game found it: the same modes, auto-wrap back on, its own cursor shape.
void ExpectHandedBack(const CPtyProcess& game, const std::string& what)
{
    EXPECT_EQ(ModesText(game.Modes()), ModesText(game.ModesAtStart())) << what << ": the terminal's modes changed";
    EXPECT_TRUE(game.Screen().AutoWrap()) << what << ": auto-wrap left off";
    ExpectOwnCursorShape(game.Output(), what);
}

// ---------------------------------------------------------------------------------------------
// A signal at any moment of the start or the end: the handlers are in place before the first
// mode changes, and stay until the last is back. The windows where a fault would show are a few
// microseconds wide, next to a change of the terminal's modes: each run waits for that change,
// watching the modes, and signals at a delay spread over the time around it, in enough runs to
// find a fault that shows once in a hundred.

constexpr int raceRuns = 200;

struct CInterruption {
    const char* name;
    bool typed;  // Ctrl+C typed at the terminal; else SIGTERM sent
};

void Interrupt(const CPtyProcess& game, const CInterruption& interruption)
{
    if (interruption.typed)
        game.Type("\x03");
    else
        kill(game.Pid(), SIGTERM);
}

// Ends what the interruption left running: Ctrl+C inside the introduction box is a key.
std::optional<int> EndRun(CPtyProcess& game)
{
    std::optional<int> status = game.Wait(100ms);
    if (!status) {
        kill(game.Pid(), SIGTERM);
        status = game.Wait();
    }
    return status;
}

// Watches without sleeping: the moments looked for are microseconds apart.
bool SpinUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 2s)
{
    const auto end = CClock::now() + timeout;
    while (!condition())
        if (CClock::now() > end)
            return false;
    return true;
}

void SpinFor(std::chrono::microseconds delay)
{
    const auto end = CClock::now() + delay;
    while (CClock::now() < end) {
    }
}

bool SignalKeysOn(const CPtyProcess& game)
{
    return (game.Modes().c_lflag & ISIG) != 0;
}

// A delay spread over [0, most].
std::chrono::microseconds Spread(std::mt19937& random, std::chrono::microseconds most)
{
    return std::chrono::microseconds(std::uniform_int_distribution<long long>(0, most.count())(random));
}

class SignalRaces : public ::testing::TestWithParam<CInterruption> {};

// From the moment the game sets its modes: the handlers must already be there.
TEST_P(SignalRaces, AtTheStartNeverLeaveTheTerminalChanged)
{
    std::mt19937 random(1);
    for (int run = 0; run < raceRuns; ++run) {
        CPtyProcess game({PADDLE_BINARY}, {});
        const std::string found = ModesText(game.ModesAtStart());
        ASSERT_TRUE(SpinUntil([&] { return ModesText(game.Modes()) != found; })) << "run " << run << ": no mode changed";
        SpinFor(Spread(random, 200us));
        Interrupt(game, GetParam());
        const std::optional<int> status = EndRun(game);
        ASSERT_TRUE(status.has_value()) << "run " << run;
        EXPECT_TRUE(*status == 128 + SIGINT || *status == 128 + SIGTERM) << "run " << run << ": status " << *status;
        ExpectHandedBack(game, "run " + std::to_string(run));
        if (HasFailure())
            break;
    }
}

// From the moment Esc has closed the introduction box (the signal keys are on again), through
// the court drawn and the way out: the handlers must stay until the modes are back.
TEST_P(SignalRaces, AtTheEndNeverLeaveTheTerminalChanged)
{
    std::mt19937 random(2);
    for (int run = 0; run < raceRuns; ++run) {
        CPtyProcess game({PADDLE_BINARY}, {});
        ASSERT_TRUE(PollUntil([&] { return IntroBoxShown(game); })) << "run " << run;
        ASSERT_FALSE(SignalKeysOn(game));
        game.Type("\x1b");
        ASSERT_TRUE(SpinUntil([&] { return SignalKeysOn(game); }, 2s)) << "run " << run << ": the box did not close";
        SpinFor(Spread(random, 400us));
        Interrupt(game, GetParam());
        const std::optional<int> status = EndRun(game);
        ASSERT_TRUE(status.has_value()) << "run " << run;
        EXPECT_TRUE(*status == 0 || *status == 128 + SIGINT || *status == 128 + SIGTERM)
            << "run " << run << ": status " << *status;
        ExpectHandedBack(game, "run " + std::to_string(run));
        if (HasFailure())
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Pty, SignalRaces, ::testing::Values(CInterruption{"Sigterm", false}, CInterruption{"CtrlC", true}),
                         CaseName<CInterruption>);

// ---------------------------------------------------------------------------------------------
// A resize or a resume while a box waits for a key is shown at once, with no key typed, wherever
// its signal lands: also between the game's look for a repaint and its wait for input, a window
// of microseconds. In a box the last thing to wake the game is the terminal's answer to the
// request after a repaint; each attempt signals at a delay spread over the moments around that
// answer, in enough attempts to find a fault that shows once in a few hundred.

constexpr int wakeUpAttempts = 1000;

std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// How many times the game has cleared the screen: it does at each repaint, after a resize say.
std::size_t Clears(const std::string& output)
{
    return Count(output, "\x1b[2J");
}

// The columns and rows of what the last repaint in `output` drew, from its clear on: the extent
// of the cells it left with anything on them, on a blank screen of the full size.
std::pair<int, int> LastRepaintDrawn(const std::string& output)
{
    const std::size_t clear = output.rfind("\x1b[2J");
    if (clear == std::string::npos)
        return {0, 0};
    CVtScreen screen(80, 25);
    screen.Feed(std::string_view(output).substr(clear));
    std::pair<int, int> drawn{0, 0};
    for (int y = 0; y < screen.Rows(); ++y)
        for (int x = 0; x < screen.Columns(); ++x)
            if (const CVtScreen::CCell& cell = screen.At(x, y); !cell.Fills() || cell.Fill() > ansi::black)
                drawn = {std::max(drawn.first, x + 1), std::max(drawn.second, y + 1)};
    return drawn;
}

// A terminal of 40x12 cells, too small for the game: the notice says so in place of the box.
constexpr int smallColumns = 40;
constexpr int smallRows = 12;

struct CWakeUp {
    const char* name;
    // Sends the signal; then whether the game has shown, in the output since, what it asks for.
    std::function<void(CPtyProcess&)> send;
    std::function<bool(const std::string& output)> shown;
};

class WakeUpInABox : public ::testing::TestWithParam<CWakeUp> {};

TEST_P(WakeUpInABox, IsShownAtOnceWithNoKey)
{
    CPtyProcess game({PADDLE_BINARY}, {});
    ASSERT_TRUE(PollUntil([&] { return IntroBoxShown(game); }));
    std::mt19937 random(3);
    for (int attempt = 0; attempt < wakeUpAttempts; ++attempt) {
        // A repaint of the whole box, which asks where the cursor is; the answer follows at once.
        std::size_t from = game.Output().size();
        game.Resize(81 - attempt % 2, 25);  // never the size it has, which would signal nothing
        ASSERT_TRUE(SpinUntil([&] { return game.Output(from).find(CPseudoTerminal::positionRequest) != std::string::npos; }, 3s))
            << "attempt " << attempt << ": a resize to the full size is not shown without a key";
        from += game.Output(from).find(CPseudoTerminal::positionRequest);
        ASSERT_GT(LastRepaintDrawn(game.Output().substr(0, from)).first, smallColumns) << "attempt " << attempt;
        SpinFor(Spread(random, 100us));
        GetParam().send(game);
        ASSERT_TRUE(SpinUntil([&] { return GetParam().shown(game.Output(from)); }, 3s))
            << "attempt " << attempt << ": the game waits for a key to show it";
    }
    game.Type("\x1b");
    EXPECT_EQ(game.Wait(), 0);
    ExpectHandedBack(game, "the end");
}

void ResizeSmall(CPtyProcess& game)
{
    game.Resize(smallColumns, smallRows);
}

bool RepaintedSmall(const std::string& output)
{
    const auto [columns, rows] = LastRepaintDrawn(output);
    return columns > 0 && columns <= smallColumns && rows <= smallRows;
}

void Resume(CPtyProcess& game)
{
    kill(game.Pid(), SIGCONT);
}

bool Repainted(const std::string& output)
{
    return Clears(output) > 0;
}

INSTANTIATE_TEST_SUITE_P(Pty, WakeUpInABox,
                         ::testing::Values(CWakeUp{"Resize", ResizeSmall, RepaintedSmall}, CWakeUp{"Resume", Resume, Repainted}),
                         CaseName<CWakeUp>);

// ---------------------------------------------------------------------------------------------
// A terminal that stops reading (a frozen SSH session): the game sends it next to nothing until it
// answers again, never waits on it with the signals held off, and each signal that ends the game
// ends it within a second. Once the terminal reads again, the last bytes it gets hand the screen
// back, whole.

struct CEnding {
    const char* name;
    std::function<void(CPtyProcess&)> act;
    int status;
};

class FrozenTerminal : public ::testing::TestWithParam<CEnding> {};

TEST_P(FrozenTerminal, SignalsStillEndTheGameWithinASecond)
{
    CPtyProcess game({PADDLE_BINARY}, {});
    ASSERT_TRUE(PollUntil([&] { return IntroBoxShown(game); }));
    game.Type(" ");
    ASSERT_TRUE(PollUntil([&] { return CourtShown(game); }));

    // Nobody reads, nor answers, and every resize makes the game want to repaint the screen: it
    // waits for the terminal instead, which shows as no byte written for several frames.
    game.SetReading(false);
    long long written = ProcessWriteCounts(game.Pid()).bytes;
    auto writtenAt = CClock::now();
    for (int resize = 0; CClock::now() - writtenAt < 300ms && resize < 5000; ++resize) {
        game.Resize(80 + resize % 2, 25);
        std::this_thread::sleep_for(2ms);
        if (const long long now = ProcessWriteCounts(game.Pid()).bytes; now != written) {
            written = now;
            writtenAt = CClock::now();
        }
    }
    ASSERT_GE(CClock::now() - writtenAt, 300ms) << "the game goes on writing to a terminal that does not read";
    ASSERT_FALSE(game.Wait(0ms).has_value());

    const auto actedAt = CClock::now();
    GetParam().act(game);
    const std::optional<int> status = game.Wait(3s);
    ASSERT_TRUE(status.has_value()) << "the game did not end";
    EXPECT_EQ(*status, GetParam().status);
    EXPECT_LT(CClock::now() - actedAt, 1s);
    EXPECT_EQ(ModesText(game.Modes()), ModesText(game.ModesAtStart())) << "the terminal's modes changed";
    game.SetReading(true);
    // What the game wrote last is auto-wrap turned on; after it the terminal may echo, in the
    // modes handed back, its answer to the game's last position request, which it reads only now.
    auto gameWrote = [&] {
        std::string output = game.Output();
        while (output.ends_with("^[[1;1R"))
            output.erase(output.size() - 7);
        return output;
    };
    EXPECT_TRUE(PollUntil([&] { return gameWrote().ends_with("\x1b[?7h"); }, 5s))
        << "auto-wrap was not turned back on; the last bytes, of " << game.Output().size() << ": "
        << testing::PrintToString(game.Output().substr(game.Output().size() - std::min<std::size_t>(game.Output().size(), 60)));
    const std::string output = gameWrote();
    EXPECT_NE(output.rfind("\x1b[0m\x1b["), std::string::npos) << "the colours were not reset";
    CVtScreen screen(80, 25);
    screen.Feed(output);
    EXPECT_TRUE(screen.Unknown().empty()) << "a sequence was cut: " << screen.Unknown().front();
    EXPECT_TRUE(screen.AutoWrap());
    EXPECT_NE(output.find("\x1b[4 q"), std::string::npos) << "no underline cursor asked for";
    ExpectOwnCursorShape(output, "once it reads again");
}

INSTANTIATE_TEST_SUITE_P(Pty, FrozenTerminal,
                         ::testing::Values(CEnding{"Sigterm", [](CPtyProcess& game) { kill(game.Pid(), SIGTERM); },
                                                   128 + SIGTERM},
                                           CEnding{"Sighup", [](CPtyProcess& game) { kill(game.Pid(), SIGHUP); }, 128 + SIGHUP},
                                           CEnding{"CtrlC", [](CPtyProcess& game) { game.Type("\x03"); }, 128 + SIGINT}),
                         CaseName<CEnding>);

// ---------------------------------------------------------------------------------------------
// The terminal closed for good: the game ends as SIGHUP ends it, also where SIGHUP is ignored
// (nohup), rather than play on unseen and write its status into a file for ever.

struct CHangUp {
    const char* name;
    bool sighupIgnored;
};

class HangUp : public ::testing::TestWithParam<CHangUp> {};

TEST_P(HangUp, EndsTheGameAsSighupDoes)
{
    const std::string output = ::testing::TempDir() + "paddle-hangup-" + GetParam().name + ".out";
    CPtyProcess::COptions options;
    options.standardOutput = output;
    if (GetParam().sighupIgnored)
        options.ignoredSignals = {SIGHUP};
    CPtyProcess game({PADDLE_BINARY}, options);
    ASSERT_TRUE(PollUntil([&] { return IntroBoxShown(game); }));
    game.Type(" ");
    ASSERT_TRUE(PollUntil([&] { return CourtShown(game); }));

    game.HangUp();
    EXPECT_EQ(game.Wait(2s), 128 + SIGHUP);
    std::remove(output.c_str());
}

INSTANTIATE_TEST_SUITE_P(Pty, HangUp, ::testing::Values(CHangUp{"SighupHandled", false}, CHangUp{"UnderNohup", true}),
                         CaseName<CHangUp>);

// ---------------------------------------------------------------------------------------------
// Whatever size the terminal reports, the game's memory stays within a few MB of what it takes
// on an 80x25 terminal (measured beside it, so that a build's own overhead, a sanitizer's say,
// counts on both sides), and it draws in the top-left 80x25 cells.

constexpr long long extraResidentLimitKib = 2 * 1024;

struct CSize {
    const char* name;
    int columns;
    int rows;
};

class AbsurdSize : public ::testing::TestWithParam<CSize> {};

// The resident memory of a game on a terminal of that size, once it shows its introduction box.
long long ResidentWithIntroBox(const CPtyProcess& game)
{
    return PollUntil([&] { return IntroBoxShown(game); }) ? ResidentKib(game.Pid()) : -1;
}

TEST_P(AbsurdSize, KeepsMemoryBoundedAndPlays)
{
    const CPtyProcess usual({PADDLE_BINARY}, {});
    const long long usualKib = ResidentWithIntroBox(usual);
    ASSERT_GT(usualKib, 0);

    CPtyProcess::COptions options;
    options.columns = GetParam().columns;
    options.rows = GetParam().rows;
    CPtyProcess game({PADDLE_BINARY}, options);
    const long long startKib = ResidentWithIntroBox(game);
    ASSERT_GT(startKib, 0) << "no introduction box";
    EXPECT_LT(startKib - usualKib, extraResidentLimitKib) << startKib << " KiB against " << usualKib << " KiB at 80x25";
    game.Type(" ");
    ASSERT_TRUE(PollUntil([&] { return CourtShown(game); }));
    // To the largest size and back, each new size taken in by a repaint before the memory is
    // read. (A size the terminal has already is no change: the kernel tells nobody of it.)
    std::pair size{GetParam().columns, GetParam().rows};
    for (const auto& next : {std::pair{65535, 65535}, size}) {
        if (next == size)
            continue;
        const std::size_t clears = Clears(game.Output());
        game.Resize(next.first, next.second);
        ASSERT_TRUE(PollUntil([&] { return Clears(game.Output()) > clears; }))
            << "no repaint at " << next.first << "x" << next.second;
        size = next;
    }
    const long long playingKib = ResidentKib(game.Pid());
    EXPECT_LT(playingKib - usualKib, extraResidentLimitKib) << playingKib << " KiB against " << usualKib << " KiB at 80x25";

    game.Type("\x1b");
    EXPECT_EQ(game.Wait(), 0);
    ExpectHandedBack(game, "the end");
}

INSTANTIATE_TEST_SUITE_P(Pty, AbsurdSize,
                         ::testing::Values(CSize{"Cells3000x1000", 3000, 1000}, CSize{"Cells10000x10000", 10000, 10000},
                                           CSize{"Cells65535x65535", 65535, 65535}),
                         CaseName<CSize>);

// ---------------------------------------------------------------------------------------------
// Esc ends the game with status 0 within 1.5 s whatever comes after it or before it: a key in a
// write of its own 45, 60 or 100 ms later, at four points of a frame (the two make no Alt key),
// and the end of a write of 50 or of 4,000 keys (which the game drops after a second, but never
// the Esc). The terminal answers the game's position requests meanwhile.

constexpr auto escToEnd = 1500ms;
constexpr std::chrono::milliseconds framePoints[] = {0ms, 12ms, 25ms, 37ms};

// A game past its introduction box, playing.
std::unique_ptr<CPtyProcess> StartPlaying()
{
    auto game = std::make_unique<CPtyProcess>(std::vector<std::string>{PADDLE_BINARY}, CPtyProcess::COptions{});
    if (!PollUntil([&] { return IntroBoxShown(*game); }))
        return nullptr;
    game->Type(" ");
    if (!PollUntil([&] { return CourtShown(*game); }))
        return nullptr;
    return game;
}

// Returns `point` after the game has written its next frame.
void WaitForFramePoint(const CPtyProcess& game, std::chrono::milliseconds point)
{
    const std::size_t written = game.Output().size();
    const auto until = CClock::now() + 1s;
    while (game.Output().size() == written && CClock::now() < until)
        std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(point);
}

long long Milliseconds(CClock::duration duration)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
}

// One try: in a game at play, `point` into a frame, `type` types an Esc and what comes with it;
// the game must end with status 0 within escToEnd of the moment it began, the terminal handed
// back. Returns how long it took.
CClock::duration EndByEsc(const std::string& what, std::chrono::milliseconds point, const std::function<void(CPtyProcess&)>& type)
{
    const std::unique_ptr<CPtyProcess> game = StartPlaying();
    if (game == nullptr) {
        ADD_FAILURE() << what << ": the game did not start playing";
        return {};
    }
    WaitForFramePoint(*game, point);
    const auto typedAt = CClock::now();
    type(*game);
    const auto until = typedAt + 5s;
    while (!ProcessEnded(game->Pid()) && CClock::now() < until)
        std::this_thread::sleep_for(1ms);
    const auto took = CClock::now() - typedAt;
    EXPECT_EQ(game->Wait(5s), 0) << what;
    EXPECT_LE(took, escToEnd) << what;
    ExpectHandedBack(*game, what);
    return took;
}

// Each try's time from the Esc to the game's end, for the record: the median and the longest.
void Report(const std::string& what, std::vector<CClock::duration> times)
{
    std::sort(times.begin(), times.end());
    std::printf("[ FIGURE   ] %s: Esc to the game's end, median %lld ms, at most %lld ms, in %zu tries\n", what.c_str(),
                Milliseconds(times[times.size() / 2]), Milliseconds(times.back()), times.size());
}

struct CEscThenKey {
    const char* name;
    std::chrono::milliseconds gap;
};

class EscThenKey : public ::testing::TestWithParam<CEscThenKey> {};

TEST_P(EscThenKey, EndsTheGameAtAnyPointOfAFrame)
{
    const struct {
        const char* name;
        const char* bytes;
    } keys[] = {{"Up", "\x1b[A"}, {"Tab", "\t"}, {"x", "x"}};
    const std::chrono::milliseconds gap = GetParam().gap;
    std::vector<CClock::duration> times;
    for (const auto& key : keys)
        for (const std::chrono::milliseconds point : framePoints)
            times.push_back(EndByEsc(std::string(key.name) + " " + std::to_string(gap.count()) + " ms after Esc, " +
                                         std::to_string(point.count()) + " ms into a frame",
                                     point, [&](CPtyProcess& game) {
                                         const auto escAt = CClock::now();
                                         game.Type("\x1b");
                                         std::this_thread::sleep_until(escAt + gap);
                                         game.Type(key.bytes);
                                     }));
    Report("a key " + std::to_string(gap.count()) + " ms after Esc", times);
}

INSTANTIATE_TEST_SUITE_P(Pty, EscThenKey,
                         ::testing::Values(CEscThenKey{"After45ms", 45ms}, CEscThenKey{"After60ms", 60ms},
                                           CEscThenKey{"After100ms", 100ms}),
                         CaseName<CEscThenKey>);

struct CBurst {
    const char* name;
    int keys;
};

class EscEndingABurst : public ::testing::TestWithParam<CBurst> {};

// Keys the game acts on and one it does not, as typed during a stall or pasted, the Esc last.
TEST_P(EscEndingABurst, EndsTheGame)
{
    const std::string some[] = {"x", "\t", " ", "\x1b[A", "\x1b[B"};
    std::string burst;
    for (int key = 0; key < GetParam().keys; ++key)
        burst += some[key % std::size(some)];
    burst += "\x1b";
    std::vector<CClock::duration> times;
    for (const std::chrono::milliseconds point : {framePoints[0], framePoints[2]})
        for (int attempt = 0; attempt < 2; ++attempt)
            times.push_back(
                EndByEsc(std::to_string(GetParam().keys) + " keys and Esc, " + std::to_string(point.count()) + " ms into a frame",
                         point, [&](CPtyProcess& game) { game.Type(burst); }));
    Report(std::to_string(GetParam().keys) + " keys and Esc in one write", times);
}

INSTANTIATE_TEST_SUITE_P(Pty, EscEndingABurst, ::testing::Values(CBurst{"Of50Keys", 50}, CBurst{"Of4000Keys", 4000}),
                         CaseName<CBurst>);

}  // namespace
