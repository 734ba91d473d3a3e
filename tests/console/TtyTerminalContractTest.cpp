// The contract of CTerminalIo (TerminalContract.h) kept by the process's terminal, in this process
// on a pseudo-terminal of the test's own: it takes the terminal's modes and the process's signals
// for each case and hands both back at its end; a terminal that hangs up ends a process of the
// case's own.
#include "CPseudoTerminal.h"
#include "TerminalContract.h"
#include "console/emulated/tty/CTtyTerminal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

struct CTtyBackend {
    static constexpr int columns = 90;
    static constexpr int rows = 28;
    static constexpr bool endsProcess = true;
    static constexpr bool repaints = true;

    CTerminalIo& Io() { return terminal; }
    // What the terminal's reader has been sent so far.
    std::string Arrived()
    {
        char bytes[4096];
        for (ssize_t count; (count = read(pty.Master(), bytes, sizeof bytes)) > 0;)
            arrived.append(bytes, static_cast<std::size_t>(count));
        return arrived;
    }
    static std::string Opening() { return "\x1b[?7l"; }  // auto-wrap off while the game runs
    static std::string Closing() { return "\x1b[?7h"; }
    void Type(std::string_view bytes) const { pty.Type(bytes); }
    void EndInput() { pty.CloseMaster(); }
    // The kernel signals a resize to the foreground of the terminal that is the controlling one;
    // this one is not the test's, so the signal is raised here as the kernel would send it.
    void Resize(int newColumns, int newRows) const
    {
        const winsize size{static_cast<unsigned short>(newRows), static_cast<unsigned short>(newColumns), 0, 0};
        ioctl(pty.Master(), TIOCSWINSZ, &size);
        raise(SIGWINCH);
    }

    CPseudoTerminal pty{columns, rows};
    CTtyTerminal terminal{dup(pty.Slave())};  // closes its own descriptor; the pty keeps the terminal open
    std::string arrived;
};

INSTANTIATE_TYPED_TEST_SUITE_P(TtyTerminal, TerminalContract, CTtyBackend);
INSTANTIATE_TYPED_TEST_SUITE_P(TtyTerminal, TerminalOutputContract, CTtyBackend);
INSTANTIATE_TYPED_TEST_SUITE_P(TtyTerminal, TerminalInputContract, CTtyBackend);
INSTANTIATE_TYPED_TEST_SUITE_P(TtyTerminal, TerminalInputEndContract, CTtyBackend);
INSTANTIATE_TYPED_TEST_SUITE_P(TtyTerminal, TerminalResizeContract, CTtyBackend);

}  // namespace
