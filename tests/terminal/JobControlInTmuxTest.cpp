// The real game in tmux where job control does not go as a shell's usual job: no shell that
// could resume a stop, a foreground lost during play, no controlling terminal at all. The game
// never touches a terminal that another job has, and never leaves one broken.
#include "CPaneGame.h"
#include "CaseName.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

using namespace std::chrono_literals;

class JobControlInTmux : public CTmuxFixture {};

pid_t ReadPid(const CPaneGame& game, const std::string& file)
{
    pid_t pid = 0;
    PollUntil([&] {
        pid = static_cast<pid_t>(std::atoi(game.Run().Read(file).c_str()));
        return pid > 0;
    });
    return pid;
}

// A shell command line that runs the game, writing its process id to the file "game" first.
std::string GameCommand()
{
    return "sh -c 'echo $$ > game; exec \"$0\"' " + ShellQuote(PADDLE_BINARY);
}

// Runs `line` in the pane's interactive shell and waits until it is done.
bool RunInShell(CPaneGame& game, const std::string& line, const std::string& doneFile)
{
    game.Pane().SendKeys({line + "; echo done > " + doneFile, "Enter"});
    return PollUntil([&] { return game.Run().Read(doneFile) == "done"; });
}

}  // namespace

// The pane's own command has no shell above it that could resume a stop: Ctrl+Z does nothing
// visible, the keys act at once, and Esc ends the game as usual.
TEST_F(JobControlInTmux, CtrlZWhereNoShellCanResumeTheGameDoesNothing)
{
    CPaneGame game;
    ASSERT_TRUE(game.StartPlaying());
    game.Pane().SendKeys({"C-z"});
    ASSERT_TRUE(PollUntil([&] { return ProcessState(game.Pid()) != 'T'; }));
    game.Pane().SendKeys({"Tab"});
    EXPECT_TRUE(game.WaitForStatus([](const CStatus& status) { return status.cheat == "cheat off  "; }, 2s))
        << "Tab did not act after Ctrl+Z";
    EXPECT_TRUE(ShowsFrame(game.SettledScreen())) << "a key was echoed onto the court";
    game.Pane().SendKeys({"Escape"});
    EXPECT_EQ(game.Run().ExitStatus(5s), 0);
    game.ExpectTerminalHandedBack();
}

// The game loses the foreground during play to the interactive shell that started the job it
// was in, which has ended: its process group is orphaned, so nothing can give the terminal back.
// It ends as on a hang-up, without writing to the terminal, changing its modes or throwing away
// what is typed for the shell.
struct CLostForeground {
    const char* name;
    std::string command;                        // typed into the shell; the game's pid goes to "game"
    std::function<void(CPaneGame&)> endTheJob;  // ends the job the game was started in
};

class LostForeground : public JobControlInTmux, public ::testing::WithParamInterface<CLostForeground> {};

TEST_P(LostForeground, EndsTheGameWithoutTouchingTheShellsTerminal)
{
    CPaneOptions options;
    options.interactiveShell = true;
    CPaneGame game(options);
    CTmux& pane = game.Pane();
    ASSERT_TRUE(game.WaitForShellPrompt()) << "no shell prompt";
    ASSERT_TRUE(RunInShell(game, "stty -g > before", "ready"));
    pane.SendKeys({GetParam().command, "Enter"});
    ASSERT_TRUE(game.StartPlaying());
    const pid_t pid = ReadPid(game, "game");
    ASSERT_GT(pid, 0);

    GetParam().endTheJob(game);
    EXPECT_TRUE(PollUntil([&] { return ProcessEnded(pid); }, 5s)) << "the game plays on in the background";
    pane.SendKeys({"echo TYPED; stty -g > after", "Enter"});
    EXPECT_TRUE(pane.WaitFor([](const CVtScreen& screen) {
        for (int y = 0; y < screen.Rows(); ++y)
            if (screen.Row(y).rfind("TYPED", 0) == 0)
                return true;
        return false;
    })) << "what was typed for the shell did not reach it whole\n"
        << pane.Screen().Picture();
    ASSERT_TRUE(PollUntil([&] { return !game.Run().Read("after").empty(); }));
    EXPECT_EQ(game.Run().Read("after"), game.Run().Read("before")) << "the shell's modes were changed";
}

INSTANTIATE_TEST_SUITE_P(Tmux, LostForeground,
                         ::testing::Values(
                             // A script's background job ignores Ctrl+C, as the game rightly keeps it; the script
                             // ends and the shell takes the terminal back.
                             CLostForeground{"CtrlCEndsTheScriptThatWaitsForTheGame",
                                             "sh -c " + ShellQuote(GameCommand() + " & wait"),
                                             [](CPaneGame& game) { game.Pane().SendKeys({"C-c"}); }},
                             CLostForeground{"TheScriptThatRunsTheGameIsKilled",
                                             "sh -c " + ShellQuote("echo $$ > script; " + GameCommand() + "; true"),
                                             [](CPaneGame& game) { kill(ReadPid(game, "script"), SIGKILL); }}),
                         CaseName<CLostForeground>);

// Under setsid the game has no controlling terminal, but standard input and output are the
// pane's: it plays there, its keys and Ctrl+C included, and hands the terminal back (with pipes on
// all three instead, below, it has no terminal at all).
struct CWithoutControllingTerminal {
    const char* name;
    const char* key;  // ends the game
    int exitStatus;
};

class WithoutControllingTerminal : public JobControlInTmux, public ::testing::WithParamInterface<CWithoutControllingTerminal> {};

TEST_P(WithoutControllingTerminal, TheGamePlaysOnItsStandardInputAndOutput)
{
    CPaneOptions options;
    options.interactiveShell = true;
    CPaneGame game(options);
    CTmux& pane = game.Pane();
    ASSERT_TRUE(game.WaitForShellPrompt()) << "no shell prompt";
    pane.SendKeys(
        {"stty -g > before; clear; setsid -w sh -c " + ShellQuote(GameCommand() + "; echo $? > status") + "; stty -g > after",
         "Enter"});
    ASSERT_TRUE(game.StartPlaying()) << "the game does not play on its standard input and output";
    EXPECT_EQ(ProcessStatNumber(ReadPid(game, "game"), 7), 0) << "the game has a controlling terminal";
    pane.SendKeys({"Tab"});
    EXPECT_TRUE(game.WaitForStatus([](const CStatus& status) { return status.cheat == "cheat off  "; }, 2s));
    pane.SendKeys({GetParam().key});
    ASSERT_TRUE(PollUntil([&] { return !game.Run().Read("after").empty(); }, 5s)) << "the game did not end";
    EXPECT_EQ(game.Run().Read("status"), std::to_string(GetParam().exitStatus));
    EXPECT_EQ(game.Run().Read("after"), game.Run().Read("before")) << "the terminal's modes changed";
}

INSTANTIATE_TEST_SUITE_P(Tmux, WithoutControllingTerminal,
                         ::testing::Values(CWithoutControllingTerminal{"Esc", "Escape", 0},
                                           CWithoutControllingTerminal{"CtrlC", "C-c", 128 + SIGINT}),
                         CaseName<CWithoutControllingTerminal>);

// Under setsid with pipes on all three (a service's start, sshd without a terminal) there is no
// terminal to play in, where the same under setsid on the pane's terminal plays: the game says so
// in one line on standard error and ends with status 1, and the pane's terminal is left alone.
TEST_F(JobControlInTmux, UnderSetsidWithPipesOnAllThreeTheGameSaysItNeedsATerminal)
{
    CPaneOptions options;
    options.interactiveShell = true;
    CPaneGame game(options);
    CTmux& pane = game.Pane();
    ASSERT_TRUE(game.WaitForShellPrompt()) << "no shell prompt";
    // Standard input from a pipe, standard output into the pipe to "out", standard error into the
    // pipe to "err".
    const std::string pipes = "{ { : | " + GameCommand() + "; echo $? > status; } 2>&1 >&3 | cat > err; } 3>&1 | cat > out";
    pane.SendKeys({"stty -g > before; clear; setsid -w sh -c " + ShellQuote(pipes) + "; stty -g > after", "Enter"});
    ASSERT_TRUE(PollUntil([&] { return !game.Run().Read("after").empty(); }, 5s)) << "the game did not end";
    EXPECT_EQ(game.Run().Read("status"), "1");
    EXPECT_EQ(game.Run().Read("err"), "paddle: needs a terminal to play in (over SSH: ssh -t)");
    EXPECT_EQ(game.Run().Read("out"), "") << "the game wrote to its standard output";
    EXPECT_EQ(game.Run().Read("after"), game.Run().Read("before")) << "the terminal's modes changed";
    EXPECT_EQ(ShownBox(game.SettledScreen()), nullptr) << "the game drew on the pane's terminal";
}

// A program of the session takes the terminal from the game during play without stopping it;
// a shell is still there to give it back, so the game waits, stopped, touching nothing, and plays
// on in its own modes once it has the terminal again.
TEST_F(JobControlInTmux, AForegroundTakenDuringPlayIsWaitedForStopped)
{
    const CScratchDirectory directory("job");
    CTmux pane("exec env LC_ALL=C.UTF-8 " + ShellCommand({PADDLE_JOB_SHELL, directory.Path(), PADDLE_BINARY}));
    auto record = [&](const std::string& name) {
        std::string text;
        PollUntil(
            [&] {
                text = RunCommand("cat " + ShellQuote(directory.Path() + "/" + name) + " 2>/dev/null");
                return !text.empty();
            },
            5s);
        return text;
    };
    ASSERT_TRUE(pane.WaitFor([](const CVtScreen& screen) { return ShownBox(screen) == &introBox; }, 10s));
    pane.SendKeys({"Space"});
    ASSERT_TRUE(pane.WaitFor([](const CVtScreen& screen) { return ReadStatus(screen).ballX >= 17; }));
    const pid_t game = static_cast<pid_t>(std::atoi(record("pid").c_str()));
    const pid_t shell = static_cast<pid_t>(std::atoi(pane.Query("#{pane_pid}").c_str()));
    ASSERT_GT(game, 0);

    kill(shell, SIGUSR1);
    EXPECT_TRUE(PollUntil([&] { return ProcessState(game) == 'T'; }, 3s)) << "the game did not wait stopped";
    kill(shell, SIGUSR2);
    EXPECT_EQ(record("away"), "same") << "the game changed the terminal's modes while it was not its own";
    pane.SendKeys({"Tab"});
    EXPECT_TRUE(pane.WaitFor([](const CVtScreen& screen) { return ReadStatus(screen).cheat == "cheat off  "; }, 3s))
        << "the game does not play on in its own modes";
    pane.SendKeys({"Escape"});
    EXPECT_EQ(record("status"), "0");
    EXPECT_EQ(record("modes"), "same");
}
