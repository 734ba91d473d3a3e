// The real game without a terminal: a new session, standard input /dev/null and standard output
// a file. Its boxes close at once and it plays on, sleeping between frames, until it is ended
// from outside; what it prints goes to the console it cannot show, never to the file.
#include "CPtyProcess.h"
#include "CScratchDirectory.h"
#include "PollUntil.h"
#include "ProcessInfo.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// CPU time used, user and system, in seconds.
double CpuSeconds(pid_t pid)
{
    return static_cast<double>(ProcessStatNumber(pid, 14) + ProcessStatNumber(pid, 15)) /
           static_cast<double>(sysconf(_SC_CLK_TCK));
}

TEST(NoTerminal, TheGameRunsWithoutSpinningAndEndsOnSigterm)
{
    const CScratchDirectory folder("no-tty");
    CPtyProcess::COptions options;
    options.noTerminal = true;
    options.standardOutput = folder.Path() + "/out";
    CPtyProcess game({PADDLE_BINARY}, options);
    const pid_t child = game.Pid();

    // It plays, past its boxes, which close at once.
    ASSERT_TRUE(PollUntil([&] { return ProcessState(child) == 'S' || ProcessEnded(child); }, 5s));
    ASSERT_FALSE(ProcessEnded(child)) << "the game ended by itself";
    EXPECT_EQ(ProcessStatNumber(child, 7), 0) << "the game has a controlling terminal";

    // Its CPU time over a second and a half of play: far from a busy loop.
    const double cpuBefore = CpuSeconds(child);
    const auto wallBefore = std::chrono::steady_clock::now();
    PollUntil([&] { return std::chrono::steady_clock::now() - wallBefore > 1500ms || ProcessEnded(child); }, 5s);
    const double cpu = CpuSeconds(child) - cpuBefore;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    EXPECT_FALSE(ProcessEnded(child));
    EXPECT_LT(cpu, 0.2 * wall) << cpu << " s of CPU in " << wall << " s";

    kill(child, SIGTERM);
    EXPECT_EQ(game.Wait(5s), 128 + SIGTERM) << "SIGTERM did not end the game";
    EXPECT_EQ(game.Output(), "") << "the game wrote to a terminal it does not have";
    std::error_code missing;
    EXPECT_EQ(std::filesystem::file_size(options.standardOutput, missing), 0u) << "the game wrote to its standard output";
}

}  // namespace
