// The process's terminal handed a descriptor whose modes cannot be read: there is no terminal to
// play in, and no modes to hand back, so none are made up (all zeros, whose speed B0 hangs up a
// serial line). It says in a line on standard error that it needs a terminal, and the process ends
// with status 1, before any mode, handler or byte is set.
#include "CaseName.h"
#include "console/emulated/tty/CTtyTerminal.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace {

struct CNoTerminalDescriptor {
    const char* name;
    std::function<int()> open;
};

class TtyTerminal : public ::testing::TestWithParam<CNoTerminalDescriptor> {};

TEST_P(TtyTerminal, WithoutATerminalSaysItNeedsOneAndEndsWithStatus1)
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

INSTANTIATE_TEST_SUITE_P(Console, TtyTerminal,
                         ::testing::Values(CNoTerminalDescriptor{"Pipe", PipeEnd},
                                           CNoTerminalDescriptor{"DevNull", [] { return open("/dev/null", O_RDWR | O_CLOEXEC); }},
                                           CNoTerminalDescriptor{"None", [] { return -1; }}),
                         CaseName<CNoTerminalDescriptor>);

}  // namespace
