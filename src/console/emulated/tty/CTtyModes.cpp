#include "CTtyModes.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A descriptor of the terminal kept clear of descriptors 0 to 2: with standard output closed,
// the terminal would otherwise become standard output.
int KeptClear(int opened)
{
    if (opened < 0)
        return -1;
    const int fd = fcntl(opened, F_DUPFD_CLOEXEC, 3);
    close(opened);
    return fd;
}

}  // namespace

int CTtyModes::OpenTerminal()
{
    const int controlling = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (controlling >= 0)
        return KeptClear(controlling);
    struct stat input {};
    struct stat output {};
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO) || fstat(STDIN_FILENO, &input) != 0 ||
        fstat(STDOUT_FILENO, &output) != 0 || input.st_rdev != output.st_rdev)
        return -1;
    const char* name = ttyname(STDIN_FILENO);
    return name != nullptr ? KeptClear(open(name, O_RDWR | O_NOCTTY | O_CLOEXEC)) : -1;
}

CTtyModes::CTtyModes(int terminal) : fd(terminal), controlling(tcgetsid(terminal) != -1), group(getpgrp()) {}

bool CTtyModes::InForeground() const
{
    if (!controlling)
        return true;
    const pid_t foreground = tcgetpgrp(fd);
    return foreground < 0 || foreground == group;
}

// The modes found in the background would be those the shell set for itself, and changing them
// would take the terminal from the shell. Where the stop does not take (SIGTTIN ignored, or a
// process group that no shell can bring back), it looks again every so often.
void CTtyModes::WaitForForeground() const
{
    while (!InForeground()) {
        kill(0, SIGTTIN);
        if (!InForeground())
            poll(nullptr, 0, 100);
    }
}

bool CTtyModes::ReadFound()
{
    return tcgetattr(fd, &found) == 0;
}

// The modes found, with raw input, no output processing and the signal keys as set.
termios CTtyModes::GameModes() const
{
    termios modes = found;
    // clang-format off
    modes.c_iflag &= ~static_cast<tcflag_t>(
        BRKINT |  // a break on the line sends no SIGINT
        ICRNL |   // CR stays CR: Enter reads 13
        INPCK |   // no parity check
        ISTRIP |  // all 8 bits of every byte
        IXON);    // Ctrl+S and Ctrl+Q reach the game instead of pausing the output
    modes.c_oflag &= ~static_cast<tcflag_t>(
        OPOST);   // no output processing: LF only moves down a row, as the presenter relies on
    modes.c_cflag |= CS8;  // 8-bit bytes
    modes.c_lflag &= ~static_cast<tcflag_t>(
        ECHO |    // the keys typed are not shown
        ICANON |  // bytes as they come, not lines
        IEXTEN |  // no Ctrl+V literal-next
        ISIG);    // Ctrl+C, Ctrl+Z and Ctrl+\ are bytes, unless set again below
    // During play they act as signals, where the terminal's signals reach the process (it is the
    // controlling terminal).
    if (signalKeys && controlling)
        modes.c_lflag |= ISIG;
    // A signal key discards no output already written, which could cut an escape sequence before
    // the way out writes its own.
    modes.c_lflag |= NOFLSH;
    // A write from the background stops the game (SIGTTOU), or fails where nothing could resume
    // it: so the game learns that another job has taken the terminal, without asking at every
    // write.
    modes.c_lflag |= TOSTOP;
    modes.c_cc[VMIN] = 1;   // a read returns once a byte is there
    modes.c_cc[VTIME] = 0;  // with no timer between bytes
    // clang-format on
    return modes;
}

void CTtyModes::Take() const
{
    const termios modes = GameModes();
    tcsetattr(fd, TCSANOW, &modes);
}

void CTtyModes::HandBack() const
{
    tcsetattr(fd, TCSANOW, &found);
    tcflush(fd, TCIFLUSH);  // keys typed ahead and not read: no half-read key reaches the shell
}
