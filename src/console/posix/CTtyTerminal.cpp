#include "CTtyTerminal.h"

#include "Terminfo.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

CTtyTerminal::CTtyTerminal()
{
    const int opened = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (opened < 0)
        return;
    // Kept clear of descriptors 0 to 2: with standard output closed, the terminal would
    // otherwise become standard output and printf would write over the screen.
    fd = fcntl(opened, F_DUPFD_CLOEXEC, 3);
    close(opened);
    if (fd >= 0 && !modes.Enter(fd)) {
        close(fd);
        fd = -1;
    }
}

CTtyTerminal::~CTtyTerminal() { Restore(); }

int CTtyTerminal::Read(unsigned char* bytes, int size, int timeoutMs)
{
    if (fd < 0)
        return -1;
    pollfd input{fd, POLLIN, 0};
    const int ready = poll(&input, 1, timeoutMs);
    if (ready == 0 || (ready < 0 && errno == EINTR))
        return 0;
    if (ready < 0 || !(input.revents & POLLIN))
        return -1;  // hung up
    const ssize_t count = read(fd, bytes, static_cast<std::size_t>(size));
    if (count > 0)
        return static_cast<int>(count);
    if (count < 0 && (errno == EINTR || errno == EAGAIN))
        return 0;
    return -1;
}

void CTtyTerminal::Write(const char* bytes, std::size_t size)
{
    if (fd >= 0)
        modes.Write(bytes, size);
}

long long CTtyTerminal::Now()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void CTtyTerminal::Sleep(int milliseconds)
{
    timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

int CTtyTerminal::Columns()
{
    winsize size{};
    return fd >= 0 && ioctl(fd, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

int CTtyTerminal::Rows()
{
    winsize size{};
    return fd >= 0 && ioctl(fd, TIOCGWINSZ, &size) == 0 ? size.ws_row : 0;
}

bool CTtyTerminal::TakeRepaint() { return modes.TakeRepaint(); }

void CTtyTerminal::SetSignalKeys(bool on)
{
    if (fd >= 0)
        modes.SetSignalKeys(on);
}

// As the terminal type's terminfo entry says, except in tmux: it erases in the background colour
// although the types it sets (screen, tmux-256color) do not say so. A GNU screen started inside
// tmux does not, and it marks what runs in it with STY.
bool CTtyTerminal::ErasesInBackground()
{
    const bool inTmux = std::getenv("TMUX") != nullptr && std::getenv("STY") == nullptr;
    return inTmux || TerminalErasesInBackground(std::getenv("TERM"));
}

// Only the controlling terminal reports a session, so a standard output that reports ours is
// the terminal the game draws on, not a file, a pipe or another terminal.
bool CTtyTerminal::StdoutIsTerminal()
{
    const pid_t session = tcgetsid(STDOUT_FILENO);
    return fd >= 0 && session != -1 && session == tcgetsid(fd);
}

void CTtyTerminal::SetExitSequence(const char* bytes, std::size_t size) { modes.SetExitSequence(bytes, size); }

void CTtyTerminal::Restore()
{
    if (fd < 0)
        return;
    modes.Leave();
    close(fd);
    fd = -1;
}
