// The real game without a controlling terminal: a new session, standard input /dev/null and
// standard output a file. Its boxes close at once and it plays on, sleeping between frames,
// until it is ended from outside.
#include "CPaneGame.h"
#include "CScratchDirectory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// CPU time used, user and system, in seconds.
double CpuSeconds(pid_t pid)
{
    return static_cast<double>(ProcessStatNumber(pid, 14) + ProcessStatNumber(pid, 15)) /
           static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::optional<int> WaitForEnd(pid_t pid, std::chrono::milliseconds timeout)
{
    int status = 0;
    if (!PollUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, timeout))
        return std::nullopt;
    return status;
}

TEST(NoTerminal, TheGameRunsWithoutSpinningAndEndsOnSigterm)
{
    const CScratchDirectory folder("no-tty");
    const std::string output = folder.Path() + "/out";

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setsid();
        const int input = open("/dev/null", O_RDONLY);
        const int file = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(input, STDIN_FILENO);
        dup2(file, STDOUT_FILENO);
        dup2(file, STDERR_FILENO);
        execl(PADDLE_BINARY, PADDLE_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }

    // It plays: its status text fills the output buffer and reaches the file.
    EXPECT_TRUE(PollUntil([&] {
        std::error_code missing;
        const auto size = std::filesystem::file_size(output, missing);
        return (!missing && size > 0) || ProcessEnded(child);
    }, 15s));
    ASSERT_FALSE(ProcessEnded(child)) << "the game ended by itself";
    EXPECT_EQ(ProcessStatNumber(child, 7), 0) << "the game has a controlling terminal";
    std::ifstream text(output);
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
    const std::optional<int> status = WaitForEnd(child, 5s);
    if (!status)
        kill(child, SIGKILL), WaitForEnd(child, 5s);
    ASSERT_TRUE(status.has_value()) << "SIGTERM did not end the game";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << "status " << *status;
}

}  // namespace
