#include "CTerminalModes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// The one terminal the signal handlers hand back.
CTerminalModes* active = nullptr;

// Signals whose default action ends the process, and faults: both hand the terminal back
// first. SIGPIPE is not among them: it is ignored, so a standard output whose reader has gone
// fails its writes instead of ending the game.
constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT,
                                 SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr int repaintSignals[] = {SIGWINCH, SIGCONT};
// Held off while a write is under way: the signals whose handlers write to the terminal.
constexpr int writeBlockedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};

void WriteAll(int fd, const char* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written > 0) {
            bytes += written;
            size -= static_cast<std::size_t>(written);
        } else if (written == 0 || errno != EINTR) {
            return;  // the terminal has gone; nothing more can reach it
        }
    }
}

// Holds the signals off while it lives; they are delivered when it ends.
class CHeldSignals {
public:
    template <std::size_t count>
    explicit CHeldSignals(const int (&signals)[count])
    {
        sigset_t held;
        sigemptyset(&held);
        for (int signal : signals)
            sigaddset(&held, signal);
        sigprocmask(SIG_BLOCK, &held, &old);
    }
    ~CHeldSignals() { sigprocmask(SIG_SETMASK, &old, nullptr); }
    CHeldSignals(const CHeldSignals&) = delete;
    CHeldSignals& operator=(const CHeldSignals&) = delete;

private:
    sigset_t old;
};

constexpr int stopSignals[] = {SIGTTOU};

void Install(int signal, void (*handler)(int), int flags, struct sigaction* previous)
{
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, previous);
}

}  // namespace

bool CTerminalModes::Enter(int terminal)
{
    if (tcgetattr(terminal, &original) != 0)
        return false;
    fd = terminal;
    raw = original;
    // Input: no break-to-SIGINT, CR stays CR (Enter reads 13), no parity check, all 8 bits,
    // and Ctrl+S and Ctrl+Q reach the game instead of pausing the output.
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    // Output: no processing, so LF only moves down a row; the presenter relies on it.
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_cflag |= CS8;
    // No echo, bytes as they come rather than lines, no Ctrl+V literal-next. ISIG stays on:
    // during play Ctrl+C, Ctrl+Z and Ctrl+\ act as signals.
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;

    active = this;
    stepCount = 0;
    suspended = false;
    Push({ApplyRawInput, UndoRawInput});
    Push({ApplyNoAutoWrap, UndoNoAutoWrap});  // writing the bottom-right cell must not scroll
    Push({ApplyNothing, UndoScreen});
    InstallHandlers();
    return true;
}

void CTerminalModes::Leave()
{
    if (fd < 0)
        return;
    RemoveHandlers();
    Suspend();
    active = nullptr;
    fd = -1;
}

void CTerminalModes::Push(CModeStep step)
{
    step.apply(*this);
    steps[stepCount++] = step;
}

// SIGTTOU is held off meanwhile: when a parent shell stopped before us on Ctrl+Z, an
// interactive shell may already have taken the terminal, and a stop by SIGTTOU here would
// leave the terminal half handed back, and the process to stop once more, unseen, after `fg`.
void CTerminalModes::Suspend()
{
    if (suspended)
        return;
    suspended = true;
    const CHeldSignals held(stopSignals);
    for (int i = stepCount - 1; i >= 0; --i)
        steps[i].undo(*this);
}

void CTerminalModes::Resume()
{
    if (!suspended)
        return;
    suspended = false;
    for (int i = 0; i < stepCount; ++i)
        steps[i].apply(*this);
}

void CTerminalModes::ApplyRawInput(CTerminalModes& modes) { tcsetattr(modes.fd, TCSANOW, &modes.raw); }

// Input typed ahead and not read is dropped, so that no half-read key reaches the shell.
void CTerminalModes::UndoRawInput(CTerminalModes& modes) { tcsetattr(modes.fd, TCSAFLUSH, &modes.original); }

void CTerminalModes::ApplyNoAutoWrap(CTerminalModes& modes) { WriteAll(modes.fd, "\x1b[?7l", 5); }
void CTerminalModes::UndoNoAutoWrap(CTerminalModes& modes) { WriteAll(modes.fd, "\x1b[?7h", 5); }
void CTerminalModes::ApplyNothing(CTerminalModes&) {}
void CTerminalModes::UndoScreen(CTerminalModes& modes) { WriteAll(modes.fd, modes.exitSequence, modes.exitSize); }

void CTerminalModes::SetSignalKeys(bool on)
{
    if (on)
        raw.c_lflag |= ISIG;
    else
        raw.c_lflag &= ~static_cast<tcflag_t>(ISIG);
    if (!suspended)
        tcsetattr(fd, TCSANOW, &raw);
}

void CTerminalModes::SetExitSequence(const char* bytes, std::size_t size)
{
    const CHeldSignals held(writeBlockedSignals);
    exitSize = std::min(size, sizeof exitSequence);
    std::memcpy(exitSequence, bytes, exitSize);
}

bool CTerminalModes::TakeRepaint()
{
    if (!repaint)
        return false;
    repaint = 0;
    return true;
}

void CTerminalModes::Write(const char* bytes, std::size_t size) const
{
    const CHeldSignals held(writeBlockedSignals);
    WriteAll(fd, bytes, size);
}

void CTerminalModes::InstallHandlers()
{
    for (int signal : endingSignals) {
        sigaction(signal, nullptr, &previous[signal]);
        // A signal the parent made the process ignore (nohup, say) stays ignored.
        if (previous[signal].sa_handler != SIG_IGN)
            Install(signal, OnEndingSignal, SA_RESETHAND, &previous[signal]);
    }
    sigaction(SIGTSTP, nullptr, &previous[SIGTSTP]);
    if (previous[SIGTSTP].sa_handler != SIG_IGN)
        Install(SIGTSTP, OnStopSignal, SA_RESTART, &previous[SIGTSTP]);
    for (int signal : repaintSignals)
        Install(signal, OnRepaintSignal, SA_RESTART, &previous[signal]);
    Install(SIGPIPE, SIG_IGN, 0, &previous[SIGPIPE]);
}

void CTerminalModes::RemoveHandlers()
{
    for (int signal : endingSignals)
        sigaction(signal, &previous[signal], nullptr);
    for (int signal : repaintSignals)
        sigaction(signal, &previous[signal], nullptr);
    sigaction(SIGTSTP, &previous[SIGTSTP], nullptr);
    sigaction(SIGPIPE, &previous[SIGPIPE], nullptr);
}

// Hands the terminal back, then lets the signal end the process as it would have: the handler
// was reset to the default on entry, and the signal raised here is delivered when it returns
// (a fault recurs when the faulting instruction runs again).
void CTerminalModes::OnEndingSignal(int signal)
{
    const int savedErrno = errno;
    if (active != nullptr)
        active->Suspend();
    raise(signal);
    errno = savedErrno;
}

// Ctrl+Z: hands the terminal back and stops; once continued, takes it again and repaints.
void CTerminalModes::OnStopSignal(int signal)
{
    const int savedErrno = errno;
    if (active != nullptr)
        active->Suspend();
    struct sigaction ours {};
    Install(signal, SIG_DFL, 0, &ours);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, signal);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(signal);  // stops here until SIGCONT
    sigaction(signal, &ours, nullptr);
    if (active != nullptr) {
        active->Resume();
        active->repaint = 1;
    }
    errno = savedErrno;
}

void CTerminalModes::OnRepaintSignal(int)
{
    if (active != nullptr)
        active->repaint = 1;
}
