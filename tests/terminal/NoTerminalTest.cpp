// The real game without a controlling terminal: a new session, standard input /dev/null and
// standard output a file. Its boxes close at once and it plays on, sleeping between frames,
// until it is ended from outside.
#include "CPtyProcess.h"
#include "CScratchDirectory.h"
#include "PollUntil.h"
#include "ProcessInfo.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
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

    // It plays: its status text fills the output buffer and reaches the file.
    EXPECT_TRUE(PollUntil([&] {
        std::error_code missing;
        const auto size = std::filesystem::file_size(options.standardOutput, missing);
        return (!missing && size > 0) || ProcessEnded(child);
    }, 15s));
    ASSERT_FALSE(ProcessEnded(child)) << "the game ended by itself";
    EXPECT_EQ(ProcessStatNumber(child, 7), 0) << "the game has a controlling terminal";
    std::ifstream text(options.standardOutput);
    std::string start(19, '\0');
    text.read(start.data(), 19);
    EXPECT_EQ(start, "cheat on  <F1> Help");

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
}

}  // namespace
