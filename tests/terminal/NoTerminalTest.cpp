// The real game where no terminal can be found: no controlling terminal (a session of its own, as
// under setsid, sshd without a terminal or a service), and none that standard input and output
// share. Rather than run unseen until it is killed, it says in one line on standard error that it
// needs a terminal, writes nothing else anywhere, and ends with status 1 at once.
#include "CChildProcess.h"
#include "CPtyProcess.h"
#include "CScratchDirectory.h"
#include "CaseName.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr char needsTerminal[] = "paddle: needs a terminal to play in (over SSH: ssh -t)\n";

// Where the game's standard input, output and error go.
enum class EPlace { pipe, nothing, file, terminal };

struct CNoTerminal {
    const char* name;
    EPlace input;
    EPlace output;
};

class NoTerminal : public ::testing::TestWithParam<CNoTerminal> {};

TEST_P(NoTerminal, TheGameSaysItNeedsATerminalAndEndsWithStatus1)
{
    const CScratchDirectory folder("no-tty");
    // A terminal beside it, which is no terminal of the game's session: nothing may reach it.
    int master = -1;
    int terminal = -1;
    ASSERT_EQ(openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
    termios before{};
    tcgetattr(terminal, &before);
    int inputPipe[2];
    int outputPipe[2];
    int errorPipe[2];
    ASSERT_EQ(pipe2(inputPipe, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(outputPipe, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(errorPipe, O_CLOEXEC), 0);
    const int nothing = open("/dev/null", O_RDWR | O_CLOEXEC);
    const std::string outputFile = folder.Path() + "/out";
    const int file = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    auto descriptor = [&](EPlace place, int pipeEnd) {
        switch (place) {
        case EPlace::pipe:
            return pipeEnd;
        case EPlace::nothing:
            return nothing;
        case EPlace::file:
            return file;
        case EPlace::terminal:
            return terminal;
        }
        return -1;
    };

    CChildProcess::COptions options;
    options.descriptors = {descriptor(GetParam().input, inputPipe[0]), descriptor(GetParam().output, outputPipe[1]),
                           errorPipe[1]};
    options.session = true;
    CChildProcess game({PADDLE_BINARY}, options);
    for (const int fd : {inputPipe[0], outputPipe[1], errorPipe[1], nothing, file})
        close(fd);
    const std::optional<int> status = game.Wait(5s);
    close(inputPipe[1]);

    ASSERT_TRUE(status.has_value()) << "the game plays on unseen";
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(ReadToEnd(errorPipe[0]), needsTerminal);
    EXPECT_EQ(ReadToEnd(outputPipe[0]), "") << "the game wrote to its standard output";
    EXPECT_EQ(std::filesystem::file_size(outputFile), 0u) << "the game wrote to its standard output";
    termios after{};
    tcgetattr(terminal, &after);
    EXPECT_EQ(ModesText(after), ModesText(before)) << "the game changed the modes of a terminal beside it";
    int unread = 0;
    EXPECT_EQ(ioctl(master, FIONREAD, &unread), 0);
    EXPECT_EQ(unread, 0) << "the game wrote to a terminal beside it";
    close(master);
    close(terminal);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Session, NoTerminal, ::testing::Values(
    // setsid with pipes on all three, as a service is started, or sshd without a terminal.
    CNoTerminal{"PipesOnAllThree",           EPlace::pipe,     EPlace::pipe},
    CNoTerminal{"NothingInAndAFileOut",      EPlace::nothing,  EPlace::file},
    // A terminal for standard input alone is none to play in: what the game draws would not be
    // seen there.
    CNoTerminal{"ATerminalInAndAPipeOut",    EPlace::terminal, EPlace::pipe}),
    CaseName<CNoTerminal>);
// clang-format on

}  // namespace
