// The real game and the real console layer in real terminal emulators: xterm under a private
// X server with keys pressed through the X server, and GNU screen, each in normal and in
// application cursor mode. The emulator makes the bytes for each key press; what the game reads
// from them and what it shows is read back from the emulator.
#include "CGnuScreen.h"
#include "CXterm.h"
#include "CaseName.h"
#include "GameScreen.h"
#include "RequireTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <sstream>

namespace {

bool CheatShows(const CStatus& status, const std::string& text)
{
    return status.cheat.compare(0, text.size(), text) == 0;
}

struct CTerminalKind {
    std::string name;
    std::vector<std::string> tools;  // the programs it runs on
    std::unique_ptr<CEmulator> (*start)(const std::vector<std::string>& command);
    bool applicationMode;
    std::size_t index;  // its place in this table
    // Whether the last screen of a command that ended stays as it was: screen writes a note on
    // the ended command below it, which scrolls the window.
    bool keepsLastScreen;
};

template <typename TEmulator>
std::unique_ptr<CEmulator> Start(const std::vector<std::string>& command)
{
    return std::make_unique<TEmulator>(command);
}

const std::vector<std::string> xtermTools{"Xvfb", "xterm", "xdotool"};
const std::vector<std::string> screenTools{"screen", "tmux"};

const CTerminalKind terminalKinds[] = {
    {"XtermNormalMode", xtermTools, Start<CXterm>, false, 0, true},
    {"XtermApplicationMode", xtermTools, Start<CXterm>, true, 1, true},
    {"ScreenNormalMode", screenTools, Start<CGnuScreen>, false, 2, false},
    {"ScreenApplicationMode", screenTools, Start<CGnuScreen>, true, 3, false},
};

class EmulatorTest : public testing::TestWithParam<CTerminalKind> {
protected:
    void SetUp() override { RequireTools(GetParam().tools); }

    void Start(std::vector<std::string> command)
    {
        if (GetParam().applicationMode)
            command = InApplicationMode(command);
        emulator = GetParam().start(command);
    }

    // The game from its start to the court, the introduction box closed with Space.
    void StartGame()
    {
        Start({paddleBinary});
        CVtScreen screen = emulator->WaitFor([](const CVtScreen& shown) { return ShowsBox(shown, introBox); });
        ASSERT_TRUE(ShowsBox(screen, introBox));
        emulator->Key("space");
        screen = emulator->WaitFor(ShowsFrame);
        ASSERT_TRUE(ShowsFrame(screen));
    }

    // Waits for the status bar to hold, and the court to be whole.
    CVtScreen WaitForStatus(const std::function<bool(const CStatus&)>& condition)
    {
        return emulator->WaitFor([&](const CVtScreen& shown) { return condition(ReadStatus(shown)) && ShowsFrame(shown); });
    }

    int PadY() { return ReadStatus(emulator->Screen()).padY; }

    // Presses the keys and waits until the pad's status field shows the row; nothing more once
    // a step has failed.
    void ExpectPadAfter(const std::vector<std::string>& keys, int padY)
    {
        if (HasFailure())
            return;
        for (const std::string& key : keys)
            emulator->Key(key);
        const CVtScreen screen = WaitForStatus([padY](const CStatus& status) { return status.padY == padY; });
        EXPECT_EQ(ReadStatus(screen).padY, padY) << "after " << testing::PrintToString(keys) << "\n" << screen.Picture();
        ASSERT_NE(ShownBox(screen), &missedBox) << "the ball was missed before the keys were done\n" << screen.Picture();
        ASSERT_TRUE(ShowsFrame(screen));
    }

    void ExpectEndedWith(int status)
    {
        const CRecordedRun& run = emulator->Run();
        EXPECT_EQ(run.ExitStatus(), status);
        EXPECT_NE(run.SttyBefore(), "");
        EXPECT_EQ(run.SttyAfter(), run.SttyBefore()) << "the terminal's modes were not handed back";
    }

    std::unique_ptr<CEmulator> emulator;
};

INSTANTIATE_TEST_SUITE_P(Emulators, EmulatorTest, testing::ValuesIn(terminalKinds), CaseName<CTerminalKind>);

// A key, the bytes each kind of emulator sends for it (in the order of `terminalKinds`), and
// the codes the game reads from them.
using CKeyBytes = std::array<const char*, 4>;
constexpr CKeyBytes Everywhere(const char* bytes)
{
    return {bytes, bytes, bytes, bytes};
}

struct CKeyCase {
    const char* key;
    CKeyBytes bytes;
    std::vector<int> codes;
};

const CKeyCase keyCases[] = {
    {"Up", {"1b 5b 41", "1b 4f 41", "1b 5b 41", "1b 4f 41"}, {224, 72}},
    {"Down", {"1b 5b 42", "1b 4f 42", "1b 5b 42", "1b 4f 42"}, {224, 80}},
    {"Left", {"1b 5b 44", "1b 4f 44", "1b 5b 44", "1b 4f 44"}, {224, 75}},
    {"Right", {"1b 5b 43", "1b 4f 43", "1b 5b 43", "1b 4f 43"}, {224, 77}},
    {"shift+Up", Everywhere("1b 5b 31 3b 32 41"), {224, 72}},
    {"shift+Down", Everywhere("1b 5b 31 3b 32 42"), {224, 80}},
    {"ctrl+Up", Everywhere("1b 5b 31 3b 35 41"), {224, 141}},
    {"ctrl+Down", Everywhere("1b 5b 31 3b 35 42"), {224, 145}},
    {"ctrl+Left", Everywhere("1b 5b 31 3b 35 44"), {224, 115}},
    {"alt+Up", Everywhere("1b 5b 31 3b 33 41"), {0, 152}},
    {"alt+Down", Everywhere("1b 5b 31 3b 33 42"), {0, 160}},
    {"F1", Everywhere("1b 4f 50"), {0, 59}},
    {"shift+F1", Everywhere("1b 5b 31 3b 32 50"), {0, 84}},
    {"F2", Everywhere("1b 4f 51"), {0, 60}},
    {"F5", Everywhere("1b 5b 31 35 7e"), {0, 63}},
    {"F10", Everywhere("1b 5b 32 31 7e"), {0, 68}},
    {"F12", Everywhere("1b 5b 32 34 7e"), {224, 134}},
    {"Home", {"1b 5b 48", "1b 4f 48", "1b 5b 31 7e", "1b 5b 31 7e"}, {224, 71}},
    {"End", {"1b 5b 46", "1b 4f 46", "1b 5b 34 7e", "1b 5b 34 7e"}, {224, 79}},
    {"Insert", Everywhere("1b 5b 32 7e"), {224, 82}},
    {"Delete", Everywhere("1b 5b 33 7e"), {224, 83}},
    {"Prior", Everywhere("1b 5b 35 7e"), {224, 73}},
    {"Next", Everywhere("1b 5b 36 7e"), {224, 81}},
    {"Tab", Everywhere("09"), {9}},
    {"Escape", Everywhere("1b"), {27}},
    {"space", Everywhere("20"), {32}},
    {"Return", Everywhere("0d"), {13}},
    {"BackSpace", Everywhere("7f"), {8}},
    {"ctrl+c", Everywhere("03"), {3}},
    {"H", Everywhere("48"), {72}},
    {"P", Everywhere("50"), {80}},
    {"semicolon", Everywhere("3b"), {59}},
    {"KP_Enter", {"0d", "1b 4f 4d", "1b 4f 4d", "1b 4f 4d"}, {13}},
};

// The probe's log after line `from`: the bytes read, joined, and the codes.
struct CProbed {
    std::string bytes;
    std::vector<int> codes;
};

CProbed ReadProbe(const std::string& log, std::size_t from)
{
    CProbed probed;
    std::istringstream lines(log);
    std::string line;
    for (std::size_t index = 0; std::getline(lines, line); ++index) {
        if (index < from)
            continue;
        if (line.rfind("bytes ", 0) == 0)
            probed.bytes.append(probed.bytes.empty() ? "" : " ").append(line, 6);
        else if (line.rfind("code ", 0) == 0)
            probed.codes.push_back(std::stoi(line.substr(5)));
    }
    return probed;
}

std::size_t LineCount(const std::string& text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

// Each key pressed alone: the bytes the emulator sent for it in this cursor mode, and the codes
// the console layer made of them.
TEST_P(EmulatorTest, KeysGiveTheirConsoleCodes)
{
    Start({keyProbeBinary, "keys.log"});
    const CRecordedRun& run = emulator->Run();
    ASSERT_TRUE(PollUntil([&] { return run.Read("keys.log").find("ready") != std::string::npos; }, std::chrono::seconds(10)));
    std::cout << GetParam().name << ": TERM=" << run.Term() << "\n";
    auto press = [&](const std::string& key, std::size_t codeCount) {
        const std::size_t from = LineCount(run.Read("keys.log") + "\n");
        emulator->Key(key);
        PollUntil([&] { return ReadProbe(run.Read("keys.log"), from).codes.size() >= codeCount; }, std::chrono::seconds(5));
        return ReadProbe(run.Read("keys.log"), from);
    };
    for (const CKeyCase& keyCase : keyCases) {
        const CProbed probed = press(keyCase.key, keyCase.codes.size());
        std::cout << "  " << keyCase.key << ": " << probed.bytes << " -> " << testing::PrintToString(probed.codes) << "\n";
        EXPECT_EQ(probed.codes, keyCase.codes) << keyCase.key << " sent " << probed.bytes;
        EXPECT_EQ(probed.bytes, keyCase.bytes[GetParam().index]) << keyCase.key;
    }
    // Nothing more came of the last key.
    EXPECT_EQ(press("z", 1).codes, std::vector<int>{'z'});
}

// The introduction box, then the court once Space closed it, with the frame glyphs and the
// solid cells as Unicode characters in their colours; Esc ends the game with 0 and leaves the
// court on the screen, the ball and the pads erased.
TEST_P(EmulatorTest, ShowsBoxAndCourtAndEndsOnEsc)
{
    ASSERT_NO_FATAL_FAILURE(StartGame());
    CVtScreen screen = emulator->Screen();
    EXPECT_TRUE(CheatShows(ReadStatus(screen), "cheat on  ")) << screen.Picture();
    EXPECT_EQ(ReadStatus(screen).padX, 5);
    emulator->Key("Escape");
    ExpectEndedWith(0);
    if (!GetParam().keepsLastScreen)
        return;
    screen = emulator->Screen();
    EXPECT_TRUE(ShowsFrame(screen));
    for (const int column : {5, 75})
        EXPECT_EQ(SolidRows(screen, column), std::vector<int>{}) << "a pad left in column " << column;
}

// With the cheat mode off the arrows move the pad by three rows, within rows 0 to 18, and Shift
// changes nothing; Ctrl and Alt give other codes, which do nothing: each is followed by a plain
// arrow, and the pad ends where that arrow alone would have put it.
TEST_P(EmulatorTest, ArrowsMoveThePad)
{
    ASSERT_NO_FATAL_FAILURE(StartGame());
    emulator->Key("Tab");
    const CVtScreen screen = WaitForStatus([](const CStatus& status) { return CheatShows(status, "cheat off  "); });
    ASSERT_TRUE(CheatShows(ReadStatus(screen), "cheat off  ")) << screen.Picture();
    int padY = PadY();
    for (int press = 0; press < 6; ++press) {
        padY = std::max(padY - 3, 0);
        ExpectPadAfter({"Up"}, padY);
    }
    ExpectPadAfter({"Down"}, 3);
    ExpectPadAfter({"shift+Down"}, 6);
    ExpectPadAfter({"P"}, 9);
    ExpectPadAfter({"shift+Up"}, 6);
    ExpectPadAfter({"H"}, 3);
}

TEST_P(EmulatorTest, ModifiedArrowsDoNotMoveThePad)
{
    ASSERT_NO_FATAL_FAILURE(StartGame());
    emulator->Key("Tab");
    const CVtScreen screen = WaitForStatus([](const CStatus& status) { return CheatShows(status, "cheat off  "); });
    ASSERT_TRUE(CheatShows(ReadStatus(screen), "cheat off  ")) << screen.Picture();
    const int padY = PadY();
    // Away from the edges, so that every move shows.
    const int start = padY < 6 ? padY + 6 : padY > 12 ? padY - 6 : padY;
    if (start != padY)
        ExpectPadAfter(start > padY ? std::vector<std::string>{"Down", "Down"} : std::vector<std::string>{"Up", "Up"}, start);
    ExpectPadAfter({"ctrl+Up", "Down"}, start + 3);
    ExpectPadAfter({"alt+Up", "Up"}, start);
    ExpectPadAfter({"ctrl+Down", "Down"}, start + 3);
    ExpectPadAfter({"alt+Down", "Up"}, start);
}

// F1 opens the help box, any key closes it, Ctrl+C too (as the code 3, not as a signal); Tab
// switches the cheat field off and on again.
TEST_P(EmulatorTest, HelpBoxAndCheatField)
{
    ASSERT_NO_FATAL_FAILURE(StartGame());
    for (const char* closingKey : {"space", "ctrl+c"}) {
        emulator->Key("F1");
        CVtScreen screen = emulator->WaitFor([](const CVtScreen& shown) { return ShowsBox(shown, helpBox); });
        ASSERT_TRUE(ShowsBox(screen, helpBox));
        emulator->Key(closingKey);
        screen = emulator->WaitFor(ShowsFrame);
        ASSERT_TRUE(ShowsFrame(screen)) << "after " << closingKey;
    }
    for (const char* cheat : {"cheat off  ", "cheat on  "}) {
        emulator->Key("Tab");
        const CVtScreen screen = WaitForStatus([cheat](const CStatus& status) { return CheatShows(status, cheat); });
        EXPECT_TRUE(CheatShows(ReadStatus(screen), cheat)) << screen.Picture();
    }
    emulator->Key("Escape");
    ExpectEndedWith(0);
}

// Ctrl+C during play ends the game by SIGINT (the shell's status 130), the terminal handed back.
TEST_P(EmulatorTest, CtrlCDuringPlayEndsTheGame)
{
    ASSERT_NO_FATAL_FAILURE(StartGame());
    emulator->Key("ctrl+c");
    ExpectEndedWith(130);
}

// The emulator runs the game with no shell above it that could resume a stop: Ctrl+Z does nothing
// visible, the keys act at once, and Esc ends the game.
TEST_P(EmulatorTest, CtrlZWhereNoShellCanResumeTheGameDoesNothing)
{
    ASSERT_NO_FATAL_FAILURE(StartGame());
    emulator->Key("ctrl+z");
    emulator->Key("Tab");
    const CVtScreen screen = WaitForStatus([](const CStatus& status) { return status.cheat == "cheat off  "; });
    EXPECT_EQ(ReadStatus(screen).cheat, "cheat off  ") << "Tab did not act after Ctrl+Z\n" << screen.Picture();
    emulator->Key("Escape");
    ExpectEndedWith(0);
}

namespace {

// Whether the hardcopy holds what the screen shows: each character's low byte.
testing::AssertionResult SameText(const CVtScreen& hardcopy, const CVtScreen& shown)
{
    for (int y = 0; y < shown.Rows(); ++y)
        for (int x = 0; x < shown.Columns(); ++x)
            if (hardcopy.At(x, y).character != (shown.At(x, y).character & 0xFF))
                return testing::AssertionFailure() << "(" << x << ", " << y << ") differs\nthe hardcopy:\n"
                                                   << hardcopy.Picture() << "the screen:\n"
                                                   << shown.Picture();
    return testing::AssertionSuccess();
}

class ScreenHardcopyTest : public testing::Test {
protected:
    void SetUp() override { RequireTools(screenTools); }
};

}  // namespace

// screen's own copy of the window (hardcopy) holds what it shows on its terminal: the
// introduction box, and the status bar once the game has ended.
TEST_F(ScreenHardcopyTest, HoldsWhatScreenShows)
{
    CGnuScreen screen({paddleBinary});
    CVtScreen shown = screen.WaitFor([](const CVtScreen& now) { return ShowsBox(now, introBox); });
    ASSERT_TRUE(ShowsBox(shown, introBox));
    EXPECT_TRUE(SameText(screen.Hardcopy(), shown));
    screen.Key("space");
    screen.Key("Escape");
    ASSERT_EQ(screen.Run().ExitStatus(), 0);
    shown = screen.Screen();
    const CVtScreen hardcopy = screen.Hardcopy();
    EXPECT_TRUE(SameText(hardcopy, shown));
    // screen's note on the ended command below the game's last row scrolled the window by one.
    bool statusBar = false;
    for (int y = 0; y < hardcopy.Rows(); ++y)
        statusBar = statusBar || (hardcopy.Row(y).find("pad   X=5,Y=") != std::string::npos &&
                                  hardcopy.Row(y).find("Computers Score:  ") != std::string::npos);
    EXPECT_TRUE(statusBar) << hardcopy.Picture();
}
