#include "CPaneGame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace std::chrono_literals;

std::string PaneCommand(const CPaneOptions& options, const CRecordedRun& run)
{
    // In the directory, so that the files a test has an interactive shell write land there.
    std::string command = "cd " + ShellQuote(run.Directory()) + " && ";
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

CPaneGame::CPaneGame(const CPaneOptions& options) : pane(PaneCommand(options, run), options.columns, options.rows)
{
    // tmux keeps a cleared screen in its history by default; the history should show only
    // what scrolled.
    RunCommand("tmux -L " + pane.Name() + " set-option -g -w scroll-on-clear off");
}

std::string CPaneGame::CommandLine() const { return ShellCommand(run.Wrapped({PADDLE_BINARY}, CRecordedRun::EEnd::hold)); }

pid_t CPaneGame::Pid()
{
    if (pid == 0)
        PollUntil([&] {
            pid = static_cast<pid_t>(std::atoi(run.Read("pid").c_str()));
            return pid > 0;
        });
    return pid;
}

bool CPaneGame::WaitForIntroBox()
{
    return pane.WaitFor([](const std::vector<std::string>& rows) {
        return rows.size() > 13 && Columns(rows[8], 16, 19) == "Player vs. Computer" &&
               Columns(rows[13], 15, 29) == "press press space to continue";
    }, 10s);
}

bool CPaneGame::WaitForShellPrompt()
{
    return pane.WaitFor([](const std::vector<std::string>& rows) { return !rows.empty() && rows[0] == "$ "; });
}

bool CPaneGame::StartPlaying()
{
    if (!WaitForIntroBox())
        return false;
    pane.SendKeys({"Space"});
    return WaitForStatus([](const CStatus& status) { return status.ballX >= 17; });
}

bool CPaneGame::WaitForStatus(const std::function<bool(const CStatus&)>& condition, std::chrono::milliseconds timeout)
{
    return pane.WaitFor([&](const std::vector<std::string>& rows) { return condition(ReadStatus(rows)); }, timeout);
}

CCells CPaneGame::Cells()
{
    int columns = 0;
    int rows = 0;
    std::sscanf(pane.Query("#{pane_width} #{pane_height}").c_str(), "%d %d", &columns, &rows);
    auto cells = pane.Cells();
    cells.resize(static_cast<std::size_t>(std::max(rows, 0)));
    for (auto& row : cells)
        row.resize(static_cast<std::size_t>(std::max(columns, 0)), CTmux::CCell{" ", -1, -1});
    return cells;
}

CCells CPaneGame::SettledCells()
{
    auto cells = Cells();
    for (int attempt = 0; attempt < 50; ++attempt) {
        auto again = Cells();
        const bool same = std::equal(cells.begin(), cells.end(), again.begin(), again.end(), [](const auto& a, const auto& b) {
            return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const CTmux::CCell& x, const CTmux::CCell& y) {
                return x.character == y.character && x.foreground == y.foreground && x.background == y.background;
            });
        });
        if (same)
            break;
        cells = std::move(again);
    }
    return cells;
}

void CPaneGame::ExpectTerminalHandedBack()
{
    ASSERT_TRUE(run.ExitStatus().has_value()) << "the game did not end";
    EXPECT_FALSE(run.SttyBefore().empty());
    EXPECT_EQ(run.SttyBefore(), run.SttyAfter()) << "the terminal's modes changed";
    int marker = -1;
    ASSERT_TRUE(pane.WaitFor([&](const std::vector<std::string>& rows) {
        for (std::size_t y = 0; y < rows.size(); ++y)
            if (rows[y].rfind("recorded", 0) == 0)
                marker = static_cast<int>(y);
        return marker >= 0;
    })) << "record-run.sh printed nothing after the game";
    const auto cells = Cells();
    ASSERT_GT(cells.size(), static_cast<std::size_t>(marker));
    for (std::size_t x = 0; x < 8 && x < cells[static_cast<std::size_t>(marker)].size(); ++x) {
        const CTmux::CCell& cell = cells[static_cast<std::size_t>(marker)][x];
        EXPECT_EQ(cell.foreground, -1) << "colours not reset: column " << x;
        EXPECT_EQ(cell.background, -1) << "colours not reset: column " << x;
    }
    EXPECT_EQ(pane.Query("#{cursor_flag}"), "1") << "the cursor is hidden";
}
