#include "CVirtualTerminal.h"
#include "CaseName.h"
#include "ConsoleChecks.h"
#include "console/Platform.h"
#include "console/emulated/CConsoleHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The console functions and routines, on a console started on a virtual terminal.
class ConsoleHostTest : public ::testing::Test {
protected:
    void Start() { CConsoleHost::Start(terminal); }
    void TearDown() override { CConsoleHost::Stop(); }

    // The console's text from (x, y) on, '.' where nothing was written.
    static std::string Row(int y, int x, int length)
    {
        return DrawnScreen(CConsoleHost::Instance().Screen(), true, U'.').Text(x, y, length);
    }

    static void MoveTo(int x, int y)
    {
        SetConsoleCursorPosition(GetStdHandle(STD_OUTPUT_HANDLE), COORD{static_cast<SHORT>(x), static_cast<SHORT>(y)});
    }
    static void Attribute(WORD attribute) { SetConsoleTextAttribute(GetStdHandle(STD_OUTPUT_HANDLE), attribute); }

    CVirtualTerminal terminal;
};

}  // namespace

TEST_F(ConsoleHostTest, PrintfLandsAtTheCursorInOrderWithDirectWrites)
{
    Start();
    MoveTo(7, 22);
    Attribute(0x1F);
    printf("ball  X=%d,Y=%d ", 15, 5);
    Attribute(0x4F);
    _cprintf("%s", "|direct|");
    printf("%s", "again");
    EXPECT_EQ(Row(22, 7, 28), "ball  X=15,Y=5 |direct|again");
    const CScreenBuffer& screen = CConsoleHost::Instance().Screen();
    EXPECT_EQ(screen.At(7, 22).attribute, 0x1F);
    EXPECT_EQ(screen.At(22, 22).attribute, 0x4F);
    EXPECT_EQ(screen.At(30, 22).attribute, 0x4F);
    EXPECT_EQ(screen.CursorX(), 35);
}

// Whatever standard output is (a file here), printf's text lands in the console, at the cursor,
// and nothing reaches the file.
TEST_F(ConsoleHostTest, PrintfLandsInTheConsoleWhateverStandardOutputIs)
{
    char path[] = "/tmp/paddle-stdout-XXXXXX";
    const int file = mkstemp(path);
    ASSERT_GE(file, 0);
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    dup2(file, STDOUT_FILENO);
    Start();
    MoveTo(3, 3);
    printf("score %d", 10);
    _cprintf("x");
    const std::string shown = Row(3, 3, 9);
    CConsoleHost::Stop();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    EXPECT_EQ(shown, "score 10x");
    char text[64] = {};
    EXPECT_EQ(pread(file, text, sizeof text - 1, 0), 0) << text;
    close(file);
    unlink(path);
}

// Ctrl+C, Ctrl+Z and Ctrl+\ that arrive as codes during play (a terminal in a keyboard protocol
// of its own, or one whose signal keys cannot reach the process) raise their signals through the
// terminal, plain or encoded; while a read waits for a key they are keys.
TEST_F(ConsoleHostTest, SignalKeysThatArriveAsCodesRaiseTheirSignalsDuringPlayOnly)
{
    terminal.SetRaisesSignalKeys(true);
    terminal.Type(0, "\x03\x1b[99;5u\x1a\x1b[27;5;92~x");
    terminal.Type(500, "\x1b[99;5u");
    Start();
    const int waiting = _kbhit();
    const int first = _getch();
    const int waitingAfter = _kbhit();
    const int inWait = _getch();
    CConsoleHost::Stop();
    EXPECT_EQ(waiting, 1);
    EXPECT_EQ(first, 'x');
    EXPECT_EQ(waitingAfter, 0);
    EXPECT_EQ(inWait, 3) << "inside a wait Ctrl+C is a key";
    EXPECT_EQ(terminal.Events(), (std::vector<std::string>{"signal key 3", "signal key 3", "signal key 26", "signal key 28",
                                                           "signal keys off", "write", "signal keys on", "write"}));
}

TEST_F(ConsoleHostTest, KbhitNeverWaitsAndReportsASecondCode)
{
    terminal.Type(0, "\x1b[A");
    terminal.Type(500, "x");
    Start();
    EXPECT_EQ(_kbhit(), 1);
    EXPECT_EQ(_getch(), 224);
    EXPECT_EQ(_kbhit(), 1) << "the second code waits";
    EXPECT_EQ(_getch(), 72);
    EXPECT_EQ(_kbhit(), 0);
    EXPECT_EQ(terminal.Now(), 0) << "no read waited";
}

// A lone Esc counts once 40 ms have passed with no further byte.
TEST_F(ConsoleHostTest, LoneEscIsReportedAfterItsTimeout)
{
    terminal.Type(0, "\x1b");
    Start();
    EXPECT_EQ(_kbhit(), 0);
    Sleep(39);
    EXPECT_EQ(_kbhit(), 0);
    Sleep(1);
    EXPECT_EQ(_kbhit(), 1);
    EXPECT_EQ(_getch(), 27);
}

// A read that has to wait turns the signal keys off, then shows the screen (a person who presses
// Ctrl+C as a box appears gets a key), takes Ctrl+C as a key, and returns the signal keys to
// their place afterwards.
TEST_F(ConsoleHostTest, GetchWaitsWithTheScreenShownAndSignalKeysOff)
{
    terminal.Type(250, "\x03");
    Start();
    MoveTo(10, 10);
    _cprintf("box");
    EXPECT_EQ(_getch(), 3);
    EXPECT_EQ(terminal.Events(), (std::vector<std::string>{"signal keys off", "write", "signal keys on"}));
    EXPECT_EQ(terminal.Now(), 250);
    ASSERT_EQ(terminal.SignalKeysWhileWaiting().size(), 1u);
    EXPECT_FALSE(terminal.SignalKeysWhileWaiting()[0]);
    EXPECT_TRUE(terminal.SignalKeys());
    EXPECT_EQ(terminal.Screen().Text(10, 10, 3), "box") << "shown before the wait";
}

// An Esc waited for in a read is decided by its own timeout, not by the next key.
TEST_F(ConsoleHostTest, GetchDecidesALoneEscByItsTimeout)
{
    terminal.Type(100, "\x1b");
    terminal.Type(1000, "x");
    Start();
    EXPECT_EQ(_getch(), 27);
    EXPECT_EQ(terminal.Now(), 140);
    EXPECT_EQ(_getch(), 'x');
}

TEST_F(ConsoleHostTest, WithoutInputGetchFailsAtOnce)
{
    terminal.NoInput();
    Start();
    EXPECT_EQ(_kbhit(), 0);
    EXPECT_EQ(_getch(), -1);
    EXPECT_EQ(_getch(), -1);
    EXPECT_EQ(terminal.Now(), 0);
}

TEST_F(ConsoleHostTest, InputGoneLeavesAPendingEscAndThenFails)
{
    terminal.Type(0, "a\x1b");
    terminal.EndInput(10);
    Start();
    EXPECT_EQ(_getch(), 'a');
    EXPECT_EQ(_getch(), 27);
    EXPECT_EQ(_getch(), -1);
}

TEST_F(ConsoleHostTest, SleepShowsTheScreenThenSleeps)
{
    Start();
    MoveTo(0, 0);
    _cprintf("frame");
    Sleep(50);
    ASSERT_EQ(terminal.Frames().size(), 1u);
    EXPECT_EQ(terminal.Frames()[0].screen.Text(0, 0, 5), "frame");
    EXPECT_EQ(terminal.Frames()[0].writes, 1);
    EXPECT_EQ(terminal.Now(), 50);
}

TEST_F(ConsoleHostTest, StopShowsTheLastScreenAndHandsTheTerminalBack)
{
    Start();
    MoveTo(0, 3);
    _cprintf("last");
    CConsoleHost::Stop();
    EXPECT_TRUE(terminal.Restored());
    // What the terminal showed before the game fills the screen, so the cursor goes to a new
    // line at the bottom: the screen scrolls up a row.
    const std::string exit = "\x1b[0m\x1b[25H\n";
    EXPECT_EQ(terminal.Output().substr(terminal.Output().size() - exit.size()), exit);
    EXPECT_EQ(terminal.Screen().Scrolled(), 1);
    EXPECT_EQ(terminal.Screen().Text(0, 2, 4), "last");
}

TEST_F(ConsoleHostTest, ResizedTerminalIsRepainted)
{
    Start();
    MoveTo(2, 2);
    _cprintf("kept");
    Sleep(50);
    terminal.Resize(100, 30);
    Sleep(50);
    EXPECT_EQ(terminal.Screen().Text(2, 2, 4), "kept");
    EXPECT_EQ(terminal.Screen().Columns(), 100);
    EXPECT_EQ(terminal.Screen().Scrolled(), 0);
}

// ---------------------------------------------------------------------------------------------
// A terminal smaller than the game: the notice in place of the game, whose time stands still.

namespace {

const std::string notice60x20 = "The game needs 80x25; this terminal is 60x20.";

// The console on a terminal of 60x20, with a line of text drawn on it.
class ConsoleHostNoticeTest : public ConsoleHostTest {
protected:
    ConsoleHostNoticeTest() { terminal.Resize(60, 20); }

    void StartDrawn()
    {
        Start();
        MoveTo(2, 2);
        _cprintf("kept");
    }

    // The notice's line in the middle row of the terminal as it is now.
    bool ShowsNotice() const { return terminal.Screen().Text(7, 9, static_cast<int>(notice60x20.size())) == notice60x20; }
};

}  // namespace

// A sleep waits, showing the notice in the middle of what there is, until the terminal is large
// enough: no frame meanwhile (the terminal's own sleep is the frame), then the whole screen and
// the sleep.
TEST_F(ConsoleHostNoticeTest, ASleepWaitsForRoomWithTheNoticeShown)
{
    terminal.ResizeAt(1000, 80, 25);
    StartDrawn();
    Sleep(50);
    EXPECT_NE(terminal.Output().find(notice60x20), std::string::npos);
    EXPECT_EQ(terminal.Now(), 1050) << "the game's time stood still until the resize";
    ASSERT_EQ(terminal.Frames().size(), 1u);
    EXPECT_EQ(terminal.Frames()[0].at, 1000);
    EXPECT_EQ(terminal.Frames()[0].screen.Text(2, 2, 4), "kept");
    EXPECT_EQ(terminal.Frames()[0].screen.Text(7, 9, 10), std::string(10, ' ')) << "the notice is gone";
}

// Keys typed while the notice shows are dropped; Esc is kept for the game, and ends the wait for
// good: the game reads it, its last frame runs, and the notice stays on the screen. A key read
// that waits for another key (the game did not end on the Esc) waits for room again.
TEST_F(ConsoleHostNoticeTest, OnlyEscReachesTheGameAndEndsTheWait)
{
    terminal.Type(100, "ab");
    terminal.Type(300, "\x1b");
    terminal.ResizeAt(2000, 80, 25);
    terminal.Type(2100, "z");
    StartDrawn();
    Sleep(50);
    EXPECT_EQ(terminal.Now(), 390) << "the Esc settled at 340, then the sleep";
    EXPECT_TRUE(ShowsNotice());
    EXPECT_EQ(_getch(), 27) << "the keys before it dropped";
    Sleep(50);
    EXPECT_EQ(terminal.Now(), 440) << "no wait once Esc has come";
    EXPECT_TRUE(ShowsNotice());
    EXPECT_EQ(_getch(), 'z');
    EXPECT_EQ(terminal.Now(), 2100);
    EXPECT_EQ(terminal.Screen().Text(2, 2, 4), "kept");
}

// Ctrl+C ends the game while the notice shows, as during play, even where the notice holds a
// key read that waits (a box), whose signal keys are off: here it arrives as a code, which a
// terminal in a keyboard protocol sends, and raises its signal.
TEST_F(ConsoleHostNoticeTest, CtrlCActsAsItsSignalWhileTheNoticeShows)
{
    terminal.SetRaisesSignalKeys(true);
    terminal.Resize(80, 25);
    terminal.ResizeAt(100, 60, 20);
    terminal.Type(200, "\x03");
    terminal.ResizeAt(500, 80, 25);
    terminal.Type(800, "y");
    StartDrawn();
    EXPECT_EQ(_getch(), 'y');
    // The signal keys' setting when Ctrl+C came.
    std::string setting;
    bool raised = false;
    for (const std::string& event : terminal.Events()) {
        raised = event == "signal key 3";
        if (raised)
            break;
        if (event.rfind("signal keys ", 0) == 0)
            setting = event;
    }
    EXPECT_TRUE(raised) << "Ctrl+C was a key";
    EXPECT_EQ(setting, "signal keys on");
    EXPECT_TRUE(terminal.SignalKeys());
}

TEST_F(ConsoleHostTest, ConsoleFunctionsRefuseOtherHandles)
{
    Start();
    CONSOLE_SCREEN_BUFFER_INFO info{};
    EXPECT_EQ(GetStdHandle(static_cast<DWORD>(-10)), nullptr);
    EXPECT_FALSE(GetConsoleScreenBufferInfo(nullptr, &info));
    EXPECT_FALSE(SetConsoleCursorPosition(nullptr, COORD{1, 1}));
    ASSERT_TRUE(GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info));
    EXPECT_EQ(info.dwSize.X, 80);
    EXPECT_EQ(info.dwSize.Y, 25);
    EXPECT_FALSE(SetConsoleCursorPosition(GetStdHandle(STD_OUTPUT_HANDLE), COORD{80, 0}));
}

// Keys are read during a sleep as they come: here the key is in before the input goes, and a
// sleep that input cuts short goes on to its end.
TEST_F(ConsoleHostTest, SleepReadsKeysAsTheyCome)
{
    terminal.Type(20, "a");
    terminal.EndInput(30);
    Start();
    Sleep(50);
    EXPECT_EQ(terminal.Now(), 50);
    EXPECT_EQ(terminal.Frames().size(), 1u);
    EXPECT_EQ(_getch(), 'a');
    EXPECT_EQ(_getch(), -1);
}

// The screen buffer covers the terminal, but never less than the game draws in and never more
// than its coordinates reach, whatever size the terminal reports.
TEST(ConsoleHostSizeTest, TheScreenBufferFitsTheTerminalWithinBounds)
{
    struct CSizeCase {
        int columns, rows, bufferColumns, bufferRows;
    };
    for (const CSizeCase& size : {CSizeCase{40, 12, 80, 25}, CSizeCase{200, 30, 200, 30}, CSizeCase{300, 1000, 256, 256}}) {
        CVirtualTerminal terminal(size.columns, size.rows);
        CConsoleHost::Start(terminal);
        CONSOLE_SCREEN_BUFFER_INFO info{};
        GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info);
        EXPECT_EQ(info.dwSize.X, size.bufferColumns) << size.columns << "x" << size.rows;
        EXPECT_EQ(info.dwSize.Y, size.bufferRows) << size.columns << "x" << size.rows;
        CConsoleHost::Stop();
    }
}

// ---------------------------------------------------------------------------------------------
// Keys as they arrive from a terminal, read by a loop that takes them as the game's frames do,
// on virtual time: held keys, taps, floods, Esc in every company, a touch screen's swipes and the
// terminal's control strings.

namespace {

using CCodes = std::vector<int>;

const std::string upBytes = "\x1b[A";
const std::string downBytes = "\x1b[B";
constexpr long long frameMs = 50;
// Esc ends the game at the end of the frame that reads it, at most this long after it arrives.
constexpr long long escToEndMs = 1500;

struct CArrival {
    long long at;
    std::string bytes;
    bool pressed = false;  // a touch screen's key, handed over as the web page does
};

struct CRead {
    long long at;
    int code;
};

// A key held down: the terminal sends it every `periodMs` from `from` until `until`, each copy in
// a read of its own.
std::vector<CArrival> Held(const std::string& bytes, long long from, long long periodMs, long long until)
{
    std::vector<CArrival> arrivals;
    for (long long at = from; at <= until; at += periodMs)
        arrivals.push_back({at, bytes});
    return arrivals;
}

std::vector<CArrival> Taps(const std::vector<std::string>& keys, long long from, long long gapMs, bool pressed = false)
{
    std::vector<CArrival> arrivals;
    for (const std::string& key : keys) {
        arrivals.push_back({from, key, pressed});
        from += gapMs;
    }
    return arrivals;
}

// Each byte a read of its own, a millisecond apart.
std::vector<CArrival> ByteByByte(const std::string& bytes, long long from)
{
    std::vector<CArrival> arrivals;
    for (char byte : bytes)
        arrivals.push_back({from++, std::string(1, byte)});
    return arrivals;
}

std::string Repeated(const std::string& key, int count)
{
    std::string keys;
    for (int i = 0; i < count; ++i)
        keys += key;
    return keys;
}

struct CPattern {
    std::string name;
    std::vector<CArrival> arrivals;
    std::optional<CCodes> codes;  // what the game reads, in order; none: whole keys, not checked further
    long long settleMs;           // the last code is read at most this long after the last key arrived
    int lastCode = -1;            // the code read last, where it matters
    long long longestGapMs = 0;   // while the keys arrive, the pad moves at least this often
    bool boxFirst = false;        // a box waits for a key before the first frame
    long long escAt = -1;         // when the Esc the game must end on arrived
};

// Esc and a key the game acts on, or a letter, typed at once (in one read) or the key `gap` ms
// after the Esc in a read of its own. Esc always acts, and the key after it: a letter in the read
// of the Esc is Alt with it, which gives no key.
void AddEscInCompany(std::vector<CPattern>& patterns)
{
    const struct {
        const char* name;
        std::string bytes;
        CCodes codes;  // empty: which codes follow the first Esc depends on when it is read
        bool alt;      // in the read of the Esc, Alt with the key
    } keys[] = {
        // clang-format off
        {"Space", " ", {32}, false},      {"Tab", "\t", {9}, false},         {"Up", upBytes, {224, 72}, false},
        {"Down", "\x1bOB", {224, 80}, false}, {"F1", "\x1bOP", {0, 59}, false}, {"Esc", "\x1b", {}, false},
        {"Semicolon", ";", {59}, false},  {"CapitalH", "H", {72}, false},    {"CapitalP", "P", {80}, false},
        {"LetterX", "x", {'x'}, true},
        // clang-format on
    };
    constexpr long long escAt = 120;
    for (const auto& key : keys)
        for (long long gap : {0LL, 10LL, 39LL, 41LL, 60LL, 100LL})
            for (const bool together : {true, false}) {
                if (gap == 0 && !together)
                    continue;  // no two reads at one moment
                std::optional<CCodes> codes = CCodes{27};
                codes->insert(codes->end(), key.codes.begin(), key.codes.end());
                if (key.codes.empty())
                    codes.reset();
                else if (together && key.alt)
                    codes = CCodes{};
                const std::string name =
                    std::string("EscThen") + key.name + std::to_string(gap) + "msLater" + (together ? "InOneRead" : "InTwoReads");
                const std::vector<CArrival> arrivals = together
                                                           ? std::vector<CArrival>{{escAt + gap, "\x1b" + key.bytes}}
                                                           : std::vector<CArrival>{{escAt, "\x1b"}, {escAt + gap, key.bytes}};
                const bool ends = !(together && key.alt);
                patterns.push_back({name, arrivals, codes, 200, ends && codes ? codes->back() : -1, 0, false,
                                    ends ? escAt + (together ? gap : 0) : -1});
            }
}

// A paste or keys typed during a stall, ending in Esc, all in one write: Esc ends the game within
// its bound however many keys came before it.
void AddBurstsEndingInEsc(std::vector<CPattern>& patterns)
{
    for (int count : {1, 10, 50, 100, 1000, 4000, 10000}) {
        for (const auto& [what, key] : {std::pair{"Keys", std::string("x")}, std::pair{"Arrows", downBytes}}) {
            patterns.push_back({"BurstOf" + std::to_string(count) + what + "ThenEsc",
                                {{100, Repeated(key, count) + "\x1b"}},
                                std::nullopt,
                                escToEndMs,
                                27,
                                0,
                                false,
                                100});
        }
    }
}

// A swipe on the web page's terminal: each step a press of its own, however soon it follows the
// one before; the same keys from a keyboard are a key held down.
void AddSwipes(std::vector<CPattern>& patterns)
{
    const std::vector<std::string> threeUps{upBytes, upBytes, upBytes};
    for (long long gap : {16LL, 33LL, 50LL})
        patterns.push_back({"SwipeOfThreeStepsEvery" + std::to_string(gap) + "ms", Taps(threeUps, 100, gap, true),
                            CCodes{224, 72, 224, 72, 224, 72}, 400});
    patterns.push_back({"UpTypedThreeTimesEvery16msIsHeld", Taps(threeUps, 100, 16), CCodes{224, 72}, 150});
}

// The control strings a terminal sends unasked, whole and a byte at a time, while the
// introduction box waits: none closes it, nor opens the help box; the key after them does.
void AddControlStrings(std::vector<CPattern>& patterns)
{
    const struct {
        const char* name;
        std::string bytes;
    } strings[] = {
        {"OscColourReplyEndedByBel", "\x1b]11;rgb:1e1e/1e1e/1e1e\x07"},
        {"OscColourReplyEndedBySt", "\x1b]10;rgb:d0d0/d0d0/d0d0\x1b\\"},
        {"DcsReply", "\x1bP1$r0;1m\x1b\\"},
        {"ApcString", "\x1b_Gi=1;OK\x1b\\"},
        {"PmString", "\x1b^a;b\x1b\\"},
        {"SosString", "\x1bXa;b\x1b\\"},
        {"PositionReportWithAPage", "\x1b[1;1;1R"},
        {"PositionReportAfterACutOffSequence", "\x1b[[\x1b[12;40R"},
    };
    for (const auto& string : strings) {
        std::vector<CArrival> whole{{100, string.bytes}, {500, "P"}};
        std::vector<CArrival> bytes = ByteByByte(string.bytes, 100);
        bytes.push_back({500, "P"});
        patterns.push_back({std::string(string.name) + "Whole", whole, CCodes{80}, 150, 80, 0, true});
        patterns.push_back({std::string(string.name) + "ByteByByte", bytes, CCodes{80}, 150, 80, 0, true});
    }
}

std::vector<CPattern> Patterns()
{
    // clang-format off
    std::vector<CPattern> patterns = {
        {"HeldDownAt25Hz", Held(downBytes, 101, 40, 2101), std::nullopt, 150, 80, 150},
        {"HeldDownAt30Hz", Held(downBytes, 117, 33, 2117), std::nullopt, 150, 80, 150},
        {"HeldDownAt40Hz", Held(downBytes, 149, 25, 2149), std::nullopt, 150, 80, 150},
        {"HeldTabAt30Hz", Held("\t", 133, 33, 2133), std::nullopt, 150, 9, 150},
        {"TapsEvery100ms", Taps({downBytes, downBytes, "\t", upBytes, upBytes, "\t", downBytes}, 100, 100),
         CCodes{224, 80, 224, 80, 9, 224, 72, 224, 72, 9, 224, 80}, 150},
        {"TapsEvery150ms", Taps({downBytes, downBytes, "\t", upBytes, upBytes, "\t", downBytes}, 100, 150),
         CCodes{224, 80, 224, 80, 9, 224, 72, 224, 72, 9, 224, 80}, 150},
        {"SeveralKeysInOneRead", {{100, downBytes + downBytes + downBytes + "\t" + upBytes}},
         CCodes{224, 80, 224, 80, 224, 80, 9, 224, 72}, 500},
        {"PastedCharactersThenEsc", {{100, std::string(6000, 'x')}, {300, "\x1b"}}, std::nullopt, 1500, 27, 0, false, 300},
        {"AMegabyteOfArrowsThenEsc", {{100, [] {
                                           std::string flood;
                                           while (flood.size() < 1000000)
                                               flood += downBytes;
                                           return flood;
                                       }()},
                                      {300, "\x1b"}},
         std::nullopt, 1500, 27, 0, false, 300},
        {"HeldSpaceClosesABoxOnce", Held(" ", 100, 33, 1100), std::nullopt, 150, 32, 0, true},
        {"HeldDownClosesABoxThenMovesThePad", Held(downBytes, 100, 40, 1100), std::nullopt, 150, 80, 150, true},
    };
    // clang-format on
    AddEscInCompany(patterns);
    AddBurstsEndingInEsc(patterns);
    AddSwipes(patterns);
    AddControlStrings(patterns);
    return patterns;
}

// Frames as the game plays them: at most one code read without waiting, then a sleep; a box
// first, where the pattern has one, waits for its key.
std::vector<CRead> ReadFrameByFrame(const CPattern& pattern)
{
    CVirtualTerminal terminal;
    for (const CArrival& arrival : pattern.arrivals) {
        if (arrival.pressed)
            terminal.Press(arrival.at, arrival.bytes);
        else
            terminal.Type(arrival.at, arrival.bytes);
    }
    CConsoleHost::Start(terminal);
    std::vector<CRead> reads;
    if (pattern.boxFirst) {
        const int code = _getch();
        reads.push_back({terminal.Now(), code});
    }
    const long long end = pattern.arrivals.back().at + pattern.settleMs + 1000;
    while (terminal.Now() < end) {
        if (_kbhit())
            reads.push_back({terminal.Now(), _getch()});
        Sleep(frameMs);
    }
    CConsoleHost::Stop();
    return reads;
}

class KeyArrivals : public ::testing::TestWithParam<CPattern> {};

}  // namespace

TEST_P(KeyArrivals, AreReadInRealTime)
{
    const CPattern& pattern = GetParam();
    const std::vector<CRead> reads = ReadFrameByFrame(pattern);
    CCodes codes;
    for (const CRead& read : reads)
        codes.push_back(read.code);
    if (pattern.codes) {
        EXPECT_EQ(codes, *pattern.codes);
    }
    if (reads.empty())
        return;
    for (std::size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == 224 || codes[i] == 0) {
            ASSERT_LT(i + 1, codes.size()) << "a lead code read last, without its second";
            ++i;  // its second code, whatever it is
        }
    const long long lastArrival = pattern.arrivals.back().at;
    std::printf("[ FIGURE   ] %s: the last code read %lld ms after the last key arrived\n", pattern.name.c_str(),
                reads.back().at - lastArrival);
    EXPECT_LE(reads.back().at - lastArrival, pattern.settleMs) << "the last code came this late after the last key";
    if (pattern.lastCode >= 0) {
        EXPECT_EQ(reads.back().code, pattern.lastCode);
    }
    if (pattern.escAt >= 0) {
        const auto esc = std::find_if(reads.begin(), reads.end(), [](const CRead& read) { return read.code == 27; });
        ASSERT_NE(esc, reads.end()) << "the Esc was lost";
        // The game ends once the frame that read it has run, its sleep included.
        const long long toEnd = esc->at + frameMs - pattern.escAt;
        std::printf("[ FIGURE   ] %s: Esc to the game's end %lld ms\n", pattern.name.c_str(), toEnd);
        EXPECT_LE(toEnd, escToEndMs);
    }
    if (pattern.longestGapMs > 0) {
        long long previous = pattern.arrivals.front().at;
        for (const CRead& read : reads)
            if (read.code == pattern.lastCode && read.at <= lastArrival) {
                EXPECT_LE(read.at - previous, pattern.longestGapMs) << "the held key stopped acting at " << previous;
                previous = read.at;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Patterns, KeyArrivals, ::testing::ValuesIn(Patterns()), CaseName<CPattern>);
