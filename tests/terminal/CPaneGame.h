#pragma once

#include "CRecordedRun.h"
#include "CTmux.h"
#include "GameScreen.h"
#include "PollUntil.h"
#include "ProcessInfo.h"
#include "RequireTools.h"
#include "Shell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// The real `paddle` binary in a private tmux pane, started by record-run.sh, which records the
// terminal's modes before and after the game, the game's process id and its exit status, then
// prints "recorded" and keeps the pane open. Every byte written to the pane's terminal is
// recorded too, from before the game starts.

struct CPaneOptions {
    int columns = 80;
    int rows = 25;
    std::string locale = "C.UTF-8";
    // Where the game's standard output goes, as record-run.sh takes it: "-" the terminal,
    // "broken-pipe", or a file name (relative to the pane's directory).
    std::string output = "-";
    // Shell commands run in the pane, in its directory, before the game starts: what the
    // terminal showed before.
    std::string prologue;
    // The pane runs an interactive shell instead, into which the test types the game's command
    // line (see CPaneGame::CommandLine).
    bool interactiveShell = false;
};

// The fixture of the tests in tmux panes, which need tmux.
class CTmuxFixture : public ::testing::Test {
protected:
    void SetUp() override { RequireTools({"tmux"}); }
};

class CPaneGame {
public:
    explicit CPaneGame(const CPaneOptions& options = CPaneOptions{});
    CPaneGame(const CPaneGame&) = delete;
    CPaneGame& operator=(const CPaneGame&) = delete;

    CTmux& Pane() { return pane; }
    // The records, in the pane's directory: "before", "after" (`stty -g`), the exit status.
    const CRecordedRun& Run() const { return run; }
    // The command line that runs the game under record-run.sh, for an interactive shell.
    std::string CommandLine() const;

    // The game's process id, once record-run.sh has written it; 0 if it never started.
    pid_t Pid();

    // The screens a game goes through, each awaited.
    bool WaitForIntroBox();
    // Closes the introduction box with Space and waits until the ball has moved a few frames.
    bool StartPlaying();
    // Starts playing and switches the cheat mode off once it has put the pad at row 10, which it
    // does when the ball has passed column 24: from then on only the keys move the pad.
    bool PlayByHandFromRow10();
    // Waits for the prompt of the interactive shell that runs in the pane instead of the game.
    bool WaitForShellPrompt();
    // Waits until the status bar satisfies the condition.
    bool WaitForStatus(const std::function<bool(const CStatus&)>& condition,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // The pane read until two captures in a row agree: a screen no frame is being written into.
    CVtScreen SettledScreen();
    // The cursor's shape the pane's terminal was last asked for (DECSCUSR), as far as the bytes
    // written to it so far tell: 0 where none was asked for.
    int CursorShapeAsked() const;
    // The terminal's own cursor shape, as its type's Se gives it back; -1 where the type does not
    // tell how to shape the cursor (no Ss).
    int OwnCursorShape() const;

    // Checks, with gtest, that the terminal is handed back as record-run.sh found it: its
    // modes (`stty -g`) the same, the colours reset (the text record-run.sh prints after the
    // game shows in the terminal's default colours), the cursor visible and, where the
    // terminal's type tells how to shape it (Ss), its own shape given back (Se).
    void ExpectTerminalHandedBack();

private:
    CRecordedRun run;
    CTmux pane;
    pid_t pid = 0;
};
