// The real game in tmux under faults: every way out hands the terminal back as it was, and what
// the game should keep through a fault, it keeps.
#include "CPaneGame.h"
#include "CaseName.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <thread>

namespace {

using namespace std::chrono_literals;

class FaultsInTmux : public CTmuxFixture {};

// ---------------------------------------------------------------------------------------------
// Every way out: the exit status the shell sees, the terminal handed back, and the last screen
// left in place.

struct CWayOut {
    const char* name;
    bool duringPlay;  // else while the introduction box waits
    std::function<void(CPaneGame&)> act;
    int exitStatus;
};

std::function<void(CPaneGame&)> Key(const char* key)
{
    return [key](CPaneGame& game) { game.Pane().SendKeys({key}); };
}

std::function<void(CPaneGame&)> Signal(int signal)
{
    return [signal](CPaneGame& game) { kill(game.Pid(), signal); };
}

class WaysOut : public FaultsInTmux, public ::testing::WithParamInterface<CWayOut> {};

TEST_P(WaysOut, HandTheTerminalBackAsItWas)
{
    const CWayOut& way = GetParam();
    CPaneGame game;
    if (way.duringPlay) {
        ASSERT_TRUE(game.StartPlaying());
    } else {
        ASSERT_TRUE(game.WaitForIntroBox());
    }
    ASSERT_GT(game.Pid(), 0);

    way.act(game);
    EXPECT_EQ(game.Run().ExitStatus(), way.exitStatus);
    EXPECT_TRUE(PollUntil([&] { return ProcessEnded(game.Pid()); }));
    game.ExpectTerminalHandedBack();
    const CVtScreen screen = game.Pane().Screen();
    // The shell writes on the row below the court.
    const CVtScreen court(screen, 80, 24);
    if (way.duringPlay) {
        EXPECT_TRUE(ShowsFrame(court)) << "the last frame is not left on the screen";
    } else if (way.exitStatus == 0) {
        EXPECT_TRUE(ShowsCourt(court)) << "the court is not left on the screen";
    } else {
        // What the terminal showed before the game is unknown and counts as drawn: the way out
        // moves the screen up a row so that the shell's next line covers none of it.
        EXPECT_EQ(ShownBox(screen, 1), &introBox) << "the box is not left on the screen\n" << screen.Picture();
    }
}

INSTANTIATE_TEST_SUITE_P(Tmux, WaysOut,
                         ::testing::Values(CWayOut{"EscDuringPlay", true, Key("Escape"), 0},
                                           CWayOut{"EscClosingTheIntroBox", false, Key("Escape"), 0},
                                           CWayOut{"CtrlCDuringPlay", true, Key("C-c"), 128 + SIGINT},
                                           CWayOut{"CtrlBackslashDuringPlay", true, Key("C-\\"), 128 + SIGQUIT},
                                           CWayOut{"SigtermDuringPlay", true, Signal(SIGTERM), 128 + SIGTERM},
                                           CWayOut{"SighupDuringPlay", true, Signal(SIGHUP), 128 + SIGHUP},
                                           CWayOut{"SigquitDuringPlay", true, Signal(SIGQUIT), 128 + SIGQUIT},
                                           CWayOut{"SigsegvDuringPlay", true, Signal(SIGSEGV), 128 + SIGSEGV},
                                           CWayOut{"SigabrtDuringPlay", true, Signal(SIGABRT), 128 + SIGABRT},
                                           CWayOut{"SigtermInTheIntroBox", false, Signal(SIGTERM), 128 + SIGTERM},
                                           CWayOut{"SighupInTheIntroBox", false, Signal(SIGHUP), 128 + SIGHUP},
                                           // The signals whose default action ends the process that nobody sends a
                                           // game on purpose: timers, resource limits, user and real-time signals.
                                           CWayOut{"Sigusr1DuringPlay", true, Signal(SIGUSR1), 128 + SIGUSR1},
                                           CWayOut{"Sigusr2DuringPlay", true, Signal(SIGUSR2), 128 + SIGUSR2},
                                           CWayOut{"SigalrmDuringPlay", true, Signal(SIGALRM), 128 + SIGALRM},
                                           CWayOut{"SigvtalrmDuringPlay", true, Signal(SIGVTALRM), 128 + SIGVTALRM},
                                           CWayOut{"SigprofDuringPlay", true, Signal(SIGPROF), 128 + SIGPROF},
                                           CWayOut{"SigxcpuDuringPlay", true, Signal(SIGXCPU), 128 + SIGXCPU},
                                           CWayOut{"SigxfszDuringPlay", true, Signal(SIGXFSZ), 128 + SIGXFSZ},
                                           CWayOut{"SigioDuringPlay", true, Signal(SIGIO), 128 + SIGIO},
                                           CWayOut{"SigpwrDuringPlay", true, Signal(SIGPWR), 128 + SIGPWR},
                                           CWayOut{"SigstkfltDuringPlay", true, Signal(SIGSTKFLT), 128 + SIGSTKFLT},
                                           CWayOut{"SigrtminDuringPlay", true, Signal(SIGRTMIN), 128 + SIGRTMIN},
                                           CWayOut{"SigrtmaxInTheIntroBox", false, Signal(SIGRTMAX), 128 + SIGRTMAX}),
                         CaseName<CWayOut>);

// The terminal closed under the game: tmux goes away with the pane, the game with it.
TEST_F(FaultsInTmux, ClosingTheTerminalEndsTheGame)
{
    CPaneGame game;
    ASSERT_TRUE(game.StartPlaying());
    const pid_t pid = game.Pid();
    ASSERT_GT(pid, 0);
    RunCommand("tmux -L " + game.Pane().Name() + " kill-server");
    EXPECT_TRUE(PollUntil([&] { return ProcessEnded(pid); }, 5s)) << "the game outlived its terminal";
}

// A file size limit on a standard output that is a file: the game writes nothing there, so the
// limit never ends it (SIGXFSZ itself is among the ways out above).
TEST_F(FaultsInTmux, AFileSizeLimitOnStandardOutputChangesNothing)
{
    CPaneOptions options;
    options.prologue = "ulimit -f 1";
    options.output = "out.txt";
    CPaneGame game(options);
    ASSERT_TRUE(game.StartPlaying());
    ASSERT_TRUE(game.WaitForStatus([](const CStatus& status) { return status.ballX >= 60; }));
    game.Pane().SendKeys({"Escape"});
    EXPECT_EQ(game.Run().ExitStatus(), 0);
    game.ExpectTerminalHandedBack();
    EXPECT_EQ(game.Run().Read("out.txt"), "");
}

// Started in the background of an interactive shell, the game waits, stopped, for the
// foreground before it reads the terminal's modes: until then they are those the shell set for
// its line editor, and what runs next in the same job would be left with them.
TEST_F(FaultsInTmux, StartedInTheBackgroundWaitsForTheForeground)
{
    CPaneOptions options;
    options.interactiveShell = true;
    CPaneGame game(options);
    CTmux& pane = game.Pane();
    ASSERT_TRUE(game.WaitForShellPrompt()) << "no shell prompt";
    // The game starts once the shell is back at its prompt, its line editor's modes in place of
    // the cooked ones; the job then records how the game ended and the modes it left.
    pane.SendKeys({"stty -g > cooked; (while [ \"$(stty -g)\" = \"$(cat cooked)\" ]; do sleep 0.01; done; "
                   "sh -c 'echo $$ > game; exec \"$0\"' " +
                       ShellQuote(PADDLE_BINARY) + "; echo $? > status; stty -g > after) &",
                   "Enter"});
    pid_t pid = 0;
    ASSERT_TRUE(PollUntil([&] {
        pid = static_cast<pid_t>(std::atoi(game.Run().Read("game").c_str()));
        return pid > 0 && ProcessState(pid) == 'T';
    })) << "the game does not wait stopped in the background";
    EXPECT_EQ(ShownBox(pane.Screen()), nullptr) << "drawn from the background";

    pane.SendKeys({"fg", "Enter"});
    ASSERT_TRUE(game.WaitForIntroBox()) << "no introduction box in the foreground";
    pane.SendKeys({"Escape"});
    ASSERT_TRUE(PollUntil([&] { return !game.Run().Read("after").empty(); })) << "the game did not end";
    EXPECT_EQ(game.Run().Read("status"), "0");
    EXPECT_EQ(game.Run().Read("after"), game.Run().Read("cooked")) << "the terminal's modes changed";
}

// ---------------------------------------------------------------------------------------------
// Ctrl+C while a box waits is a key, the code 3: it closes the box and the game goes on.

struct CBoxCase {
    const char* name;
    std::function<bool(CPaneGame&)> openBox;
    const CBox* box;
};

class CtrlCInABox : public FaultsInTmux, public ::testing::WithParamInterface<CBoxCase> {};

TEST_P(CtrlCInABox, ClosesItAndTheGameGoesOn)
{
    const CBoxCase& box = GetParam();
    CPaneGame game;
    CTmux& pane = game.Pane();
    ASSERT_TRUE(box.openBox(game));
    ASSERT_TRUE(pane.WaitFor([&](const CVtScreen& screen) { return ShownBox(screen) == box.box; }));
    const int ballX = ReadStatus(pane.Screen()).ballX;

    pane.SendKeys({"C-c"});
    EXPECT_TRUE(game.WaitForStatus([&](const CStatus& status) { return status.ballX > std::max(ballX, 16) + 1; }))
        << "the game did not go on";
    EXPECT_EQ(ShownBox(pane.Screen()), nullptr);
    EXPECT_FALSE(ProcessEnded(game.Pid())) << "the game ended";

    pane.SendKeys({"Escape"});
    EXPECT_EQ(game.Run().ExitStatus(), 0);
    game.ExpectTerminalHandedBack();
}

INSTANTIATE_TEST_SUITE_P(Tmux, CtrlCInABox,
                         ::testing::Values(CBoxCase{"IntroBox", [](CPaneGame& game) { return game.WaitForIntroBox(); },
                                                    &introBox},
                                           CBoxCase{"HelpBox",
                                                    [](CPaneGame& game) {
                                                        if (!game.StartPlaying())
                                                            return false;
                                                        game.Pane().SendKeys({"F1"});
                                                        return true;
                                                    },
                                                    &helpBox}),
                         CaseName<CBoxCase>);

// ---------------------------------------------------------------------------------------------
// Ctrl+Z and `fg` from an interactive shell: the terminal is the shell's while the game is
// stopped, and the game resumes where it was, in raw mode, the screen repainted.

pid_t ParentOf(pid_t pid)
{
    return static_cast<pid_t>(ProcessStatNumber(pid, 4));
}
pid_t TerminalForeground(pid_t pid)
{
    return static_cast<pid_t>(ProcessStatNumber(pid, 8));
}

struct CStop {
    const char* name;
    std::function<void(CPaneGame&)> stop;
    // The game hands back what it set before it stops (the cursor's shape): not where the shell
    // has the terminal already, which the game then never touches. Checked where the game is sure
    // to stop before the shell takes the terminal.
    bool handsBack;
};

class StopAndFg : public FaultsInTmux, public ::testing::WithParamInterface<CStop> {};

TEST_P(StopAndFg, ResumeTheGameWhereItWas)
{
    CPaneOptions options;
    options.interactiveShell = true;
    CPaneGame game(options);
    CTmux& pane = game.Pane();
    ASSERT_TRUE(game.WaitForShellPrompt()) << "no shell prompt";
    pane.SendKeys({game.CommandLine(), "Enter"});
    ASSERT_TRUE(game.StartPlaying());
    pane.SendKeys({"Tab"});
    CStatus before;
    ASSERT_TRUE(game.WaitForStatus([&](const CStatus& status) {
        before = status;
        return status.cheat == "cheat off  ";
    }));

    GetParam().stop(game);
    ASSERT_TRUE(PollUntil([&] { return ProcessState(game.Pid()) == 'T' && ProcessState(ParentOf(game.Pid())) == 'T'; }))
        << "the game did not stop";
    pane.SendKeys({"stty -g > stopped", "Enter"});
    ASSERT_TRUE(PollUntil([&] { return !game.Run().Read("stopped").empty(); })) << "the shell did not take the terminal back";
    EXPECT_EQ(game.Run().Read("stopped"), game.Run().SttyBefore()) << "the terminal's modes while the game is stopped";
    EXPECT_EQ(pane.Query("#{cursor_flag}"), "1");
    if (GetParam().handsBack) {
        // The pane's bytes reach the file they are recorded in a moment after the pane shows them.
        const int own = game.OwnCursorShape();
        EXPECT_TRUE(PollUntil([&] { return game.CursorShapeAsked() == own; }))
            << "the cursor's shape while the game is stopped: " << game.CursorShapeAsked() << ", not " << own;
    }

    pane.SendKeys({"fg", "Enter"});
    CStatus resumed;
    EXPECT_TRUE(pane.WaitFor([&](const CVtScreen& screen) {
        resumed = ReadStatus(screen);
        return ShowsFrame(screen);
    })) << "the screen was not repainted";
    EXPECT_TRUE(PollUntil([&] { return ProcessState(game.Pid()) != 'T'; })) << "the game stays stopped";
    EXPECT_TRUE(PollUntil([&] { return game.CursorShapeAsked() == 4; })) << "the underline cursor not asked for again";
    // The same game: the cheat mode still off, the pad where it was, the scores kept, and the
    // ball on from where it stopped.
    EXPECT_EQ(resumed.cheat, "cheat off  ");
    EXPECT_EQ(resumed.padY, before.padY);
    EXPECT_EQ(resumed.computerScore, before.computerScore);
    EXPECT_EQ(resumed.playerScore, before.playerScore);
    if (before.computerScore == 0) {
        EXPECT_GE(resumed.ballX, before.ballX) << "the ball went back";
    }

    // Raw mode again: a Tab acts at once and is not echoed.
    pane.SendKeys({"Tab"});
    EXPECT_TRUE(game.WaitForStatus([](const CStatus& status) { return status.cheat == "cheat on   "; }));
    pane.SendKeys({"Escape"});
    EXPECT_EQ(game.Run().ExitStatus(), 0);
    game.ExpectTerminalHandedBack();
}

INSTANTIATE_TEST_SUITE_P(Tmux, StopAndFg,
                         // Ctrl+Z stops the script that runs the game as well, and the shell takes the terminal once
                         // that script has stopped: the game's own handler may find the terminal the shell's already.
                         ::testing::Values(CStop{"CtrlZ", [](CPaneGame& game) { game.Pane().SendKeys({"C-z"}); }, false},
                                           // What Ctrl+Z does where the game wins that race, played out in order.
                                           CStop{"GameStoppedFirst",
                                                 [](CPaneGame& game) {
                                                     kill(game.Pid(), SIGTSTP);
                                                     PollUntil([&] { return ProcessState(game.Pid()) == 'T'; }, 5s);
                                                     kill(ParentOf(game.Pid()), SIGTSTP);
                                                 },
                                                 true},
                                           // The shell script that runs the game stops first and the interactive shell
                                           // takes the terminal before the game has handed it back: a race that Ctrl+Z
                                           // can lose, played out in order.
                                           CStop{"ParentStoppedFirst",
                                                 [](CPaneGame& game) {
                                                     kill(ParentOf(game.Pid()), SIGSTOP);
                                                     const pid_t shell =
                                                         static_cast<pid_t>(std::atoi(game.Pane().Query("#{pane_pid}").c_str()));
                                                     PollUntil([&] { return TerminalForeground(game.Pid()) == shell; }, 5s);
                                                     kill(game.Pid(), SIGTSTP);
                                                 },
                                                 false},
                                           // Stopped with no chance to hand the terminal back: the shell sets its own
                                           // modes, and the game takes its own again when it is continued.
                                           CStop{"Sigstop", [](CPaneGame& game) { kill(-ParentOf(game.Pid()), SIGSTOP); },
                                                 false}),
                         CaseName<CStop>);

// ---------------------------------------------------------------------------------------------
// Resizes: a terminal smaller than the game shows the notice, and the game waits, its time
// standing still; large enough again, the whole screen is drawn and play goes on where it was.
// Nothing scrolls.

int HistorySize(CTmux& pane)
{
    return std::atoi(pane.Query("#{history_size}").c_str());
}

bool PaneSize(CTmux& pane, int columns, int rows)
{
    return PollUntil(
        [&] { return pane.Query("#{pane_width}x#{pane_height}") == std::to_string(columns) + "x" + std::to_string(rows); }, 5s);
}

bool ShowsNotice(CTmux& pane)
{
    return pane.WaitFor([](const CVtScreen& screen) { return ShowsSizeNotice(screen); });
}

TEST_F(FaultsInTmux, TooSmallDuringPlayTheGameWaitsAndPlaysOnWhereItWas)
{
    CPaneGame game;
    CTmux& pane = game.Pane();
    ASSERT_TRUE(game.StartPlaying());
    pane.SendKeys({"Tab"});  // state the wait must keep
    CStatus before;
    ASSERT_TRUE(game.WaitForStatus([&](const CStatus& status) {
        before = status;
        return status.cheat == "cheat off  ";
    }));

    // tmux reflows its lines to a new width, into and out of its history; what the game writes
    // afterwards must not add to it.
    pane.Resize(60, 20);
    ASSERT_TRUE(PaneSize(pane, 60, 20));
    const int history = HistorySize(pane);
    EXPECT_TRUE(ShowsNotice(pane)) << pane.Screen().Picture();
    // A key typed meanwhile is dropped: the player cannot see what it would do. The wait lasts 60
    // frames, in which the ball would have reached the computer's pad.
    pane.SendKeys({"Tab"});
    std::this_thread::sleep_for(3s);
    EXPECT_TRUE(ShowsSizeNotice(game.SettledScreen()));
    EXPECT_FALSE(ProcessEnded(game.Pid()));
    EXPECT_EQ(HistorySize(pane), history) << "the screen scrolled";

    pane.Resize(100, 30);
    ASSERT_TRUE(PaneSize(pane, 100, 30));
    CStatus after;
    EXPECT_TRUE(pane.WaitFor([&](const CVtScreen& screen) {
        after = ReadStatus(screen);
        return screen.Columns() == 100 && ShowsFrame(screen);
    })) << "no whole court once the terminal is large enough";
    // The game where it was: the scores, the pad and the cheat mode as they were, and the ball a
    // few frames on at most.
    EXPECT_EQ(after.playerScore, before.playerScore);
    EXPECT_EQ(after.computerScore, before.computerScore);
    EXPECT_EQ(after.padY, before.padY);
    EXPECT_EQ(after.cheat, "cheat off  ") << "the Tab typed while the notice showed acted";
    EXPECT_LT(std::abs(after.ballX - before.ballX), 30) << "the ball went on meanwhile";
    const CVtScreen screen = game.SettledScreen();
    for (int y = 0; y < screen.Rows(); ++y)
        for (int x = 0; x < screen.Columns(); ++x)
            if (x >= 80 || y >= 25) {
                EXPECT_EQ(screen.At(x, y).character, U' ') << "drawn outside the court at (" << x << ", " << y << ")";
            }

    pane.SendKeys({"Escape"});
    EXPECT_EQ(game.Run().ExitStatus(), 0);
    game.ExpectTerminalHandedBack();
}

struct CSmallTerminal {
    const char* name;
    int columns;
    int rows;
};

class SmallTerminal : public FaultsInTmux, public ::testing::WithParamInterface<CSmallTerminal> {};

TEST_P(SmallTerminal, FromTheStartShowsTheNoticeAndPlaysOnceLargeEnough)
{
    const CSmallTerminal& size = GetParam();
    CPaneOptions options;
    options.columns = size.columns;
    options.rows = size.rows;
    CPaneGame game(options);
    CTmux& pane = game.Pane();
    EXPECT_TRUE(ShowsNotice(pane)) << pane.Screen().Picture();
    EXPECT_EQ(HistorySize(pane), 0) << "the screen scrolled";
    EXPECT_TRUE(game.Pid() > 0 && !ProcessEnded(game.Pid()));

    pane.Resize(80, 25);
    ASSERT_TRUE(PaneSize(pane, 80, 25));
    ASSERT_TRUE(game.WaitForIntroBox()) << "no introduction box once the terminal is large enough";
    ASSERT_TRUE(game.StartPlaying());
    EXPECT_TRUE(pane.WaitFor([](const CVtScreen& screen) { return ShowsFrame(screen); }));
    pane.SendKeys({"Escape"});
    EXPECT_EQ(game.Run().ExitStatus(), 0);
    game.ExpectTerminalHandedBack();
}

INSTANTIATE_TEST_SUITE_P(Tmux, SmallTerminal,
                         ::testing::Values(CSmallTerminal{"Columns76", 76, 25}, CSmallTerminal{"Rows24", 80, 24},
                                           CSmallTerminal{"Cells60x20", 60, 20}, CSmallTerminal{"Tiny40x12", 40, 12}),
                         CaseName<CSmallTerminal>);

// While the notice shows, Esc ends the game, which reads it, and leaves the notice on the screen;
// Ctrl+C ends it as during play; each hands the terminal back.
struct CNoticeWayOut {
    const char* name;
    const char* key;
    int exitStatus;
};

class WaysOutOfTheNotice : public FaultsInTmux, public ::testing::WithParamInterface<CNoticeWayOut> {};

TEST_P(WaysOutOfTheNotice, EndTheGameAndHandTheTerminalBack)
{
    CPaneOptions options;
    options.columns = 60;
    options.rows = 20;
    CPaneGame game(options);
    CTmux& pane = game.Pane();
    ASSERT_TRUE(ShowsNotice(pane)) << pane.Screen().Picture();
    const auto pressed = std::chrono::steady_clock::now();
    pane.SendKeys({GetParam().key});
    EXPECT_EQ(game.Run().ExitStatus(), GetParam().exitStatus);
    std::printf("[ FIGURE   ] %s: the game ended %lld ms after the key\n", GetParam().name,
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - pressed).count()));
    game.ExpectTerminalHandedBack();
    // The shell writes on the row below the notice, which stays.
    const CVtScreen screen = pane.Screen();
    EXPECT_EQ(screen.Text(7, 9, 45), "The game needs 80x25; this terminal is 60x20.") << screen.Picture();
}

INSTANTIATE_TEST_SUITE_P(Tmux, WaysOutOfTheNotice,
                         ::testing::Values(CNoticeWayOut{"Esc", "Escape", 0}, CNoticeWayOut{"CtrlC", "C-c", 128 + SIGINT}),
                         CaseName<CNoticeWayOut>);

// ---------------------------------------------------------------------------------------------
// Standard output elsewhere: the status text is the game's screen's, whatever standard output
// is; nothing goes there, nothing blocks on it, and Esc ends the game with 0.

struct CRedirect {
    const char* name;
    const char* output;
    // Play past the turn at the right side, more than 60 frames: long enough for the status text
    // to fill a standard output's buffer, were it written there.
    bool playLong;
};

class RedirectedStdout : public FaultsInTmux, public ::testing::WithParamInterface<CRedirect> {};

// Waits until the ball's cell satisfies the condition.
bool WaitForBall(CPaneGame& game, const std::function<bool(int x, int y)>& condition, std::chrono::milliseconds timeout)
{
    return PollUntil(
        [&] {
            const auto ball = BallCells(game.SettledScreen());
            return ball.size() == 1 && condition(ball[0].first, ball[0].second);
        },
        timeout);
}

TEST_P(RedirectedStdout, TheGamePlaysOnTheTerminalWithItsStatusAndEndsWithZero)
{
    const CRedirect& redirect = GetParam();
    CPaneOptions options;
    options.output = redirect.output;
    CPaneGame game(options);
    CTmux& pane = game.Pane();
    ASSERT_TRUE(game.WaitForIntroBox());
    pane.SendKeys({"Space"});
    ASSERT_TRUE(WaitForBall(
        game, [](int x, int) { return x >= 20; }, 10s))
        << "the ball does not move";
    if (redirect.playLong) {
        ASSERT_TRUE(WaitForBall(
            game, [](int x, int) { return x >= 72; }, 10s));
        ASSERT_TRUE(WaitForBall(
            game, [](int x, int) { return x <= 66; }, 10s));
    }
    const CVtScreen screen = game.SettledScreen();
    EXPECT_TRUE(ShowsFrame(screen)) << "the status text is not on the screen";
    EXPECT_GE(ReadStatus(screen).ballX, 20);

    pane.SendKeys({"Escape"});
    EXPECT_EQ(game.Run().ExitStatus(), 0);
    game.ExpectTerminalHandedBack();
    if (std::string(redirect.output) == "out.txt") {
        EXPECT_EQ(game.Run().Read("out.txt"), "") << "the game wrote to its standard output";
    }
}

INSTANTIATE_TEST_SUITE_P(Tmux, RedirectedStdout,
                         ::testing::Values(CRedirect{"ToAFile", "out.txt", true},
                                           CRedirect{"ToAPipeWhoseReaderHasGone", "broken-pipe", true},
                                           CRedirect{"ToAPipeNobodyReads", "stalled-pipe", true},
                                           CRedirect{"ToDevFull", "/dev/full", true}, CRedirect{"Closed", "closed", true}),
                         CaseName<CRedirect>);

// The terminal's input is read as it comes, so that a Ctrl+C typed behind a paste far longer
// than the terminal's own buffer still reaches the terminal's handling of it at once.
TEST_F(FaultsInTmux, CtrlCBehindALongPasteEndsTheGameAtOnce)
{
    CPaneGame game;
    ASSERT_TRUE(game.StartPlaying());
    game.Pane().Paste(std::string(20000, 'x'));
    game.Pane().SendKeys({"C-c"});
    EXPECT_EQ(game.Run().ExitStatus(2s), 128 + SIGINT);
    game.ExpectTerminalHandedBack();
}

// A mouse report in the form xterm first sent them (left switched on by another program): the
// bytes after "ESC [ M" are a button and a position, not keys. Here they would read as '#', 'H',
// 'H': the pad up twice.
TEST_F(FaultsInTmux, X10MouseReportsAreNoKeys)
{
    CPaneGame game;
    CTmux& pane = game.Pane();
    ASSERT_TRUE(game.PlayByHandFromRow10());
    pane.SendHex("1b 5b 4d 23 48 48");
    pane.SendKeys({"P"});
    EXPECT_TRUE(game.WaitForStatus([](const CStatus& status) { return status.padY == 13; }, 3s))
        << "the pad is at row " << ReadStatus(pane.Screen()).padY;
    pane.SendKeys({"Escape"});
    EXPECT_EQ(game.Run().ExitStatus(), 0);
}

// A terminfo entry that is no regular file is passed over without waiting on it. Outside tmux
// the game reads the entry of its terminal type; a FIFO would block the open until a writer
// came, the terminal device the read until a key.
struct CEntryCase {
    const char* name;
    const char* make;
};

class TerminfoEntry : public FaultsInTmux, public ::testing::WithParamInterface<CEntryCase> {};

TEST_P(TerminfoEntry, ThatIsNoFileIsPassedOver)
{
    CPaneOptions options;
    options.prologue =
        std::string("unset TMUX; export TERMINFO=\"$PWD/terminfo\" TERM=xterm; mkdir -p terminfo/x && ") + GetParam().make;
    CPaneGame game(options);
    ASSERT_TRUE(game.WaitForIntroBox()) << "the game did not start";
    game.Pane().SendKeys({"Space"});
    ASSERT_TRUE(game.WaitForStatus([](const CStatus& status) { return status.ballX >= 17; }));
    game.Pane().SendKeys({"Escape"});
    EXPECT_EQ(game.Run().ExitStatus(), 0);
    game.ExpectTerminalHandedBack();
}

INSTANTIATE_TEST_SUITE_P(Tmux, TerminfoEntry,
                         ::testing::Values(CEntryCase{"Fifo", "mkfifo terminfo/x/xterm"},
                                           CEntryCase{"TerminalDevice", "ln -s /dev/tty terminfo/x/xterm"}),
                         CaseName<CEntryCase>);

}  // namespace
