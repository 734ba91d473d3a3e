/*
 * Starts the game in a tmux pane and lets a test drive it by keys and judge it by what it shows
 * and records. The pane's command waits for a flag file, which the constructor creates only after
 * it has asked for the recording, so that the record holds the output from the start. After that
 * the waits poll the pane's screen, while the process id, the exit status and the cursor shapes
 * asked for come from the run's records.
 */
#include "CPaneGame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

using namespace std::chrono_literals;

// The file of the bytes written to the pane, and the one whose presence says that they are
// recorded: the pane's command waits for it.
constexpr char outputFile[] = "output";
constexpr char recordingFile[] = "recording";

std::string PaneCommand(const CPaneOptions& options, const CRecordedRun& run)
{
    // In the directory, so that the files a test has an interactive shell write land there.
    std::string command = "cd " + ShellQuote(run.Directory()) + " && ";
    // Holds back the prologue as well as the game until the flag file is there; its name is
    // relative, so the cd must come first.
    command += std::string("while [ ! -e ") + recordingFile + " ]; do sleep 0.01; done; ";
    if (!options.prologue.empty())
        command += options.prologue + "; ";
    command += "exec env LC_ALL=" + options.locale + " ";
    if (options.interactiveShell)
        command += "PS1='$ ' bash --norc --noprofile -i";
    else
        command += ShellCommand(run.Wrapped({PADDLE_BINARY}, CRecordedRun::EEnd::hold, options.output));
    return command;
}

}  // namespace

// run is declared before pane and so is built first: the pane's command takes its directory from
// it.
CPaneGame::CPaneGame(const CPaneOptions& options) : pane(PaneCommand(options, run), options.columns, options.rows)
{
    // tmux keeps a cleared screen in its history by default; the history should show only
    // what scrolled.
    RunCommand("tmux -L " + pane.Name() + " set-option -g -w scroll-on-clear off");
    pane.RecordOutput(run.Directory() + "/" + outputFile);
    std::ofstream(run.Directory() + "/" + recordingFile);
}

std::string CPaneGame::CommandLine() const
{
    return ShellCommand(run.Wrapped({PADDLE_BINARY}, CRecordedRun::EEnd::hold));
}

pid_t CPaneGame::Pid()
{
    if (pid == 0)
        PollUntil([&] {
            // A record with no number yet gives 0 and is polled again; a positive id ends the
            // wait, and later calls return it without reading.
            pid = static_cast<pid_t>(std::atoi(run.Read("pid").c_str()));
            return pid > 0;
        });
    return pid;
}

bool CPaneGame::WaitForIntroBox()
{
    return pane.WaitFor([](const CVtScreen& screen) { return ShownBox(screen) == &introBox; }, 10s);
}

bool CPaneGame::WaitForShellPrompt()
{
    // The prompt is two characters, so the third one, a blank, means that nothing is typed after
    // it.
    return pane.WaitFor([](const CVtScreen& screen) { return screen.Text(0, 0, 3) == "$  "; });
}

bool CPaneGame::StartPlaying()
{
    if (!WaitForIntroBox())
        return false;
    pane.SendKeys({"Space"});
    return WaitForStatus([](const CStatus& status) { return status.ballX >= 17; });
}

bool CPaneGame::PlayByHandFromRow10()
{
    if (!StartPlaying() || !WaitForStatus([](const CStatus& status) { return status.ballX >= 25 && status.padY == 10; }))
        return false;
    pane.SendKeys({"Tab"});
    return WaitForStatus([](const CStatus& status) { return status.cheat == "cheat off  "; });
}

bool CPaneGame::WaitForStatus(const std::function<bool(const CStatus&)>& condition, std::chrono::milliseconds timeout)
{
    return pane.WaitFor([&](const CVtScreen& screen) { return condition(ReadStatus(screen)); }, timeout);
}

int CPaneGame::CursorShapeAsked() const
{
    CVtScreen shown(80, 25);
    shown.Feed(run.Read(outputFile));
    return shown.CursorShape();
}

int CPaneGame::OwnCursorShape() const
{
    const std::string term = ShellQuote(run.Term());
    // RunCommand returns what was printed, not a status, so the echo turns tput's success into
    // text.
    if (RunCommand("tput -T " + term + " Ss >/dev/null 2>&1 && echo yes") != "yes\n")
        return -1;
    CVtScreen own(1, 1);
    own.Feed(RunCommand("tput -T " + term + " Se"));
    return own.CursorShape();
}

CVtScreen CPaneGame::SettledScreen()
{
    CVtScreen screen = pane.Screen();
    // After 50 further captures with no two in a row alike, the last one read is returned.
    for (int attempt = 0; attempt < 50; ++attempt) {
        CVtScreen again = pane.Screen();
        if (again == screen)
            break;
        screen = std::move(again);
    }
    return screen;
}

void CPaneGame::ExpectTerminalHandedBack()
{
    ASSERT_TRUE(run.ExitStatus().has_value()) << "the game did not end";
    // Two empty records would pass the comparison below, so an empty one fails here.
    EXPECT_FALSE(run.SttyBefore().empty());
    EXPECT_EQ(run.SttyBefore(), run.SttyAfter()) << "the terminal's modes changed";
    int marker = -1;
    CVtScreen screen(0, 0);
    ASSERT_TRUE(pane.WaitFor([&](const CVtScreen& shown) {
        for (int y = 0; y < shown.Rows(); ++y)
            if (shown.Row(y).rfind("recorded", 0) == 0)
                marker = y;
        // Kept from the very capture the marker was found in, so that the row and the colours
        // checked belong together.
        screen = shown;
        return marker >= 0;
    })) << "record-run.sh printed nothing after the game";
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(screen.At(x, marker).foreground, -1) << "colours not reset: column " << x;
        EXPECT_EQ(screen.At(x, marker).background, -1) << "colours not reset: column " << x;
    }
    EXPECT_EQ(pane.Query("#{cursor_flag}"), "1") << "the cursor is hidden";
    const int own = OwnCursorShape();
    if (own < 0) {
        EXPECT_EQ(CursorShapeAsked(), 0) << "a cursor shape asked of TERM=" << run.Term() << ", which has no Ss";
        return;
    }
    // Shows that there was a change to undo, before the last shape asked for is compared with the
    // terminal's own.
    EXPECT_NE(run.Read(outputFile).find("\x1b[4 q"), std::string::npos) << "no underline cursor asked for";
    EXPECT_TRUE(PollUntil([&] { return CursorShapeAsked() == own; }))
        << "the cursor's shape not given back: " << CursorShapeAsked() << ", not " << own;
}
