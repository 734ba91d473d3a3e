/*
 * Opens both ends of a pseudo-terminal at a given size and sets them up before a program gets the
 * terminal side. Closing an end sets its descriptor to -1, so either can be closed early and the
 * destructor skips it.
 */
#include "CPseudoTerminal.h"

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

CPseudoTerminal::CPseudoTerminal(int columns, int rows)
{
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0)
        throw std::runtime_error("no pseudo-terminal");
    termios modes{};
    tcgetattr(slave, &modes);
    // NOFLSH keeps an interrupt character from emptying the terminal's queues.
    modes.c_lflag |= NOFLSH;
    tcsetattr(slave, TCSANOW, &modes);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
}

CPseudoTerminal::~CPseudoTerminal()
{
    CloseSlave();
    CloseMaster();
}

void CPseudoTerminal::CloseSlave()
{
    if (slave >= 0)
        close(slave);
    slave = -1;
}

void CPseudoTerminal::CloseMaster()
{
    if (master >= 0)
        close(master);
    master = -1;
}

void CPseudoTerminal::Type(std::string_view bytes) const
{
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t written = write(master, bytes.data() + done, bytes.size() - done);
        // A write may take only part of the bytes; a full buffer (EAGAIN) is tried again at once.
        if (written > 0)
            done += static_cast<std::size_t>(written);
        else if (errno != EINTR && errno != EAGAIN)
            return;
    }
}
