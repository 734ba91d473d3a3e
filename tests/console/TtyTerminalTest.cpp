// The process's terminal, in this process on a pseudo-terminal of the test's own.
#include "CaseName.h"
#include "console/emulated/CPresenter.h"
#include "console/emulated/tty/CTtyTerminal.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <pty.h>
#include <string>
#include <unistd.h>

namespace {

// Handed a descriptor whose modes cannot be read, there is no terminal to play in, and no modes
// to hand back, so none are made up (all zeros, whose speed B0 hangs up a serial line): it says
// in a line on standard error that it needs a terminal, and the process ends with status 1,
// before any mode, handler or byte is set.
struct CNoTerminalDescriptor {
    const char* name;
    std::function<int()> open;
};

class TtyTerminalWithout : public ::testing::TestWithParam<CNoTerminalDescriptor> {};

TEST_P(TtyTerminalWithout, ATerminalSaysItNeedsOneAndEndsWithStatus1)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT({ CTtyTerminal terminal(GetParam().open()); }, ::testing::ExitedWithCode(1),
                "^paddle: needs a terminal to play in \\(over SSH: ssh -t\\)\n$");
}

int PipeEnd()
{
    int ends[2];
    return pipe(ends) == 0 ? ends[1] : -1;
}

INSTANTIATE_TEST_SUITE_P(Console, TtyTerminalWithout,
                         ::testing::Values(CNoTerminalDescriptor{"Pipe", PipeEnd},
                                           CNoTerminalDescriptor{"DevNull", [] { return open("/dev/null", O_RDWR | O_CLOEXEC); }},
                                           CNoTerminalDescriptor{"None", [] { return -1; }}),
                         CaseName<CNoTerminalDescriptor>);

// What the terminal's reader has been sent.
std::string Sent(int master)
{
    std::string sent;
    char bytes[256];
    pollfd ready{master, POLLIN, 0};
    for (ssize_t count; poll(&ready, 1, 0) > 0 && (count = read(master, bytes, sizeof bytes)) > 0;)
        sent.append(bytes, static_cast<std::size_t>(count));
    return sent;
}

// The exit sequence is written whole on the way out, at the presenter's longest too; a longer one
// is a fault that ends the process at once, never a sequence cut short.
TEST(TtyTerminal, KeepsRoomForTheLongestExitSequence)
{
    int master = -1;
    int terminal = -1;
    ASSERT_EQ(openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
    const std::string longest(CPresenter::longestExitSequence, 'x');
    {
        CTtyTerminal tty(dup(terminal));  // closes its own descriptor; the test's keeps the terminal open
        tty.SetExitSequence(longest.data(), longest.size());
        tty.Restore();
    }
    EXPECT_EQ(Sent(master), "\x1b[?7l" + longest + "\x1b[?7h");

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            int deathMaster = -1;
            int deathTerminal = -1;
            openpty(&deathMaster, &deathTerminal, nullptr, nullptr, nullptr);
            CTtyTerminal tty(deathTerminal);
            const std::string longer = longest + 'x';
            tty.SetExitSequence(longer.data(), longer.size());
        },
        "");
    close(master);
    close(terminal);
}

}  // namespace
