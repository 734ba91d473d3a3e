#include "CTtyTerminal.h"

#include "Terminfo.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <unistd.h>

namespace {

// How long a way out waits for a terminal that takes no output. Past it the bytes that hand
// the screen back (colours, cursor) are given up; the modes are handed back all the same.
constexpr int handBackMs = 500;

constexpr char autoWrapOff[] = "\x1b[?7l";  // writing the bottom-right cell must not scroll
constexpr char autoWrapOn[] = "\x1b[?7h";

// Without a terminal the game could only run unseen until it is killed, and outlive the session
// that started it (ssh without a terminal, ssh -T or `ssh host command`; a service on pipes): it
// says so, before anything is drawn, and ends.
[[noreturn]] void NeedsTerminal()
{
    std::fputs("paddle: needs a terminal to play in (over SSH: ssh -t)\n", stderr);
    std::exit(1);
}

// Waits up to `milliseconds` (-1: no limit) for input on `fd`, with `mask` in force for the wait
// alone; as ppoll, where there is one, or pselect (POSIX), where not (macOS).
int WaitReadable(int fd, int milliseconds, const sigset_t& mask)
{
    const timespec timeout{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000};
    const timespec* limit = milliseconds < 0 ? nullptr : &timeout;
#if defined(PADDLE_HAVE_PPOLL)
    pollfd input{fd, POLLIN, 0};
    return ppoll(&input, 1, limit, &mask);
#else
    fd_set input;
    FD_ZERO(&input);
    FD_SET(fd, &input);
    return pselect(fd + 1, &input, nullptr, nullptr, limit, &mask);
#endif
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Taking the terminal and handing it back

CTtyTerminal::CTtyTerminal() : CTtyTerminal(CTtyModes::OpenTerminal()) {}

CTtyTerminal::CTtyTerminal(int terminal) : fd(terminal), device(terminal), output(device), modes(terminal)
{
    // The modes are read once the terminal is the game's to take: in the background they would
    // be the shell's. Where they cannot be read there is no terminal to play in, and none to hand
    // back: modes made up instead (all zeros, whose speed B0 hangs up a serial line) never are.
    modes.WaitForForeground();
    if (!modes.ReadFound())
        NeedsTerminal();
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    // The handlers come first and go last: a signal at any moment from taking the terminal to
    // handing it back finds what it must undo.
    signals.Install(*this);
    const CHeldSignals held(HandledSignals());
    holding = true;
    TakeModes();
}

CTtyTerminal::~CTtyTerminal()
{
    Restore();
}

void CTtyTerminal::TakeModes()
{
    if (!modes.InForeground())
        return;
    const long long deadline = device.Now() + handBackMs;
    output.Finish(deadline);
    modes.Take();
    modesTaken = true;
    output.Drain(autoWrapOff, sizeof autoWrapOff - 1, deadline);
}

// The write under way is finished first, so that the terminal is not left inside an escape
// sequence. Once another job has the terminal, nothing is touched: what the game had set is that
// job's now, and the keys typed are for it.
void CTtyTerminal::HandBack()
{
    if (!modesTaken)
        return;
    modesTaken = false;
    if (!modes.InForeground())
        return;
    const CHeldSignals held(OneSignal(SIGTTOU));
    const long long deadline = device.Now() + handBackMs;
    output.Finish(deadline);
    output.Drain(exitSequence, exitSize, deadline);
    output.Drain(autoWrapOn, sizeof autoWrapOn - 1, deadline);
    modes.HandBack();
}

void CTtyTerminal::TakeAgain()
{
    if (!holding)
        return;
    TakeModes();
    repaint = 1;
}

void CTtyTerminal::Resized()
{
    repaint = 1;
}

// Another job took the terminal during play (the shell, once the script that started the game
// ended), and a write was refused for it. The game waits, stopped, until it is brought back, as at
// its start; where nothing can bring it back (the stop does not take: a process group no shell
// knows), it ends as on a hang-up, leaving the terminal to the job that has it.
void CTtyTerminal::WaitForForegroundAgain()
{
    {
        const CHeldSignals held(HandledSignals());
        modesTaken = false;
    }
    while (!modes.InForeground()) {
        const int continuesBefore = CTtySignals::Continues();
        kill(0, SIGTTIN);
        CTtySignals::LetThrough();  // the resume, held off outside the wait
        if (CTtySignals::Continues() == continuesBefore && !modes.InForeground())
            HangUp();
    }
    // Given back without a stop and a resume, whose handler would have done this.
    const CHeldSignals held(HandledSignals());
    if (!modesTaken) {
        TakeModes();
        repaint = 1;
    }
}

void CTtyTerminal::Restore()
{
    if (fd < 0)
        return;
    {
        const CHeldSignals held(HandledSignals());
        HandBack();
        holding = false;
    }
    signals.Remove();  // a signal that came meanwhile takes its own course now, the terminal handed back
    close(fd);
    fd = -1;
}

// The terminal has hung up. What can be handed back is, then the process ends as SIGHUP ends
// it, even where the parent made it ignore that signal (nohup): a terminal that has hung up
// never comes back, and the game would play on unseen for ever.
void CTtyTerminal::HangUp()
{
    sigprocmask(SIG_BLOCK, &HandledSignals(), nullptr);
    HandBack();
    holding = false;
    CTtySignals::EndAsHangUp();
}

// ---------------------------------------------------------------------------------------------
// Input, output, time and size

// The terminal may be at the far end of a link; whether it erases in the background colour is
// its type's.
CTerminalTraits CTtyTerminal::Traits()
{
    // The cursor's shape asked for by the looks of the terminal's type is given back by the exit
    // sequence, which every way out writes.
    return {.pacedByAnswers = true,
            .erasesInBackground = ProcessTerminalErasesInBackground(),
            .takesStandardOutput = true,
            .looks = TerminalLooks(std::getenv("TERM"))};
}

// A read that does not wait, with no output to write meanwhile, reads at once: the descriptor
// never blocks. From the background the read stops the game (SIGTTIN), or fails where nothing
// can resume it, which ends it as a hang-up does, touching nothing.
int CTtyTerminal::Read(unsigned char* bytes, int size, int timeoutMs)
{
    if ((timeoutMs != 0 || Backlogged()) && !WaitForInput(timeoutMs))
        return 0;
    const ssize_t count = read(fd, bytes, static_cast<std::size_t>(size));
    if (count > 0)
        return static_cast<int>(count);
    if (count < 0 && (errno == EINTR || errno == EAGAIN))
        return 0;
    HangUp();  // end of file or an error on a terminal that was open: it has gone for good
}

// What the terminal takes at once changes nothing a handler reads; the signals are held off only
// while output is held back, so that a handler that hands the terminal back finishes it first. (A
// handler that lands between a write the terminal took only in part and that mask finds nothing
// held back: the exit sequence it writes begins with ESC, which ends a control cut short.) From
// the background a write stops the game (TOSTOP, SIGTTOU), or fails where nothing can resume it:
// then the game ends as on a hang-up.
void CTtyTerminal::Write(const char* bytes, std::size_t size)
{
    if (output.HeldBack() == 0) {
        const std::size_t taken = output.WriteAtOnce(bytes, size);
        bytes += taken;
        size -= taken;
    }
    if (size > 0) {
        const CHeldSignals held(HandledSignals());
        output.Write(bytes, size);
    }
    if (output.Refused() && !modes.InForeground())
        WaitForForegroundAgain();
}

// Output held back, and from then on, where the terminal tells (a serial line does; a
// pseudo-terminal, whose reader is another program, does not), until its own queue has drained
// behind it: while the terminal keeps up, it is not asked. The size held back is read under the
// mask that holds off the handlers that change it and return (a stop, a resume): they run only in
// the wait.
bool CTtyTerminal::Backlogged()
{
    if (output.HeldBack() > 0) {
        draining = true;
        return true;
    }
    int queued = 0;
    draining = draining && ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0;
    return draining;
}

// Waits for input up to `milliseconds` (-1: no limit), writing the output held back meanwhile
// every few milliseconds. True once input is there; false when the time has passed, a signal
// came, or the output held back has all been written. The stop, the resume and the resize are
// let in for the wait alone: one that came since the host last looked for a repaint ends it at
// once.
bool CTtyTerminal::WaitForInput(int milliseconds)
{
    constexpr int retryMs = CHeldBackWriter::retryMs;
    const long long end = milliseconds < 0 ? -1 : device.Now() + milliseconds;
    for (;;) {
        const bool backlogged = Backlogged();
        int wait = milliseconds < 0 ? -1 : static_cast<int>(std::max(end - device.Now(), 0LL));
        if (backlogged)
            wait = wait < 0 ? retryMs : std::min(wait, retryMs);
        const int ready = WaitReadable(fd, wait, signals.WaitMask());
        if (ready < 0)
            CTtySignals::LetThrough();  // a stop taken in the wait leaves its resume held off behind it
        if (ready != 0)
            return ready > 0;
        if (!backlogged)
            return false;
        {
            const CHeldSignals held(HandledSignals());
            output.WriteHeldBack();
        }
        if (!Backlogged() || (end >= 0 && device.Now() >= end))
            return false;
    }
}

long long CTtyTerminal::Now()
{
    return device.Now();
}

int CTtyTerminal::Sleep(int milliseconds)
{
    const long long end = device.Now() + milliseconds;
    WaitForInput(milliseconds);
    return static_cast<int>(std::max(end - device.Now(), 0LL));
}

int CTtyTerminal::Columns()
{
    winsize size{};
    return ioctl(fd, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

int CTtyTerminal::Rows()
{
    winsize size{};
    return ioctl(fd, TIOCGWINSZ, &size) == 0 ? size.ws_row : 0;
}

bool CTtyTerminal::TakeRepaint()
{
    if (!repaint)
        return false;
    repaint = 0;
    return true;
}

void CTtyTerminal::SetSignalKeys(bool on)
{
    const CHeldSignals held(HandledSignals());
    modes.SetSignalKeys(on);
    if (modesTaken && modes.InForeground())
        modes.Take();
}

// Where the terminal's own signal keys cannot reach the process (it is not the controlling
// terminal), or the terminal sent them in a keyboard protocol, the keys raise their signals here.
bool CTtyTerminal::RaiseSignalKey(int code)
{
    const int signal = code == 3 ? SIGINT : code == 28 ? SIGQUIT : code == 26 ? SIGTSTP : 0;
    if (signal == 0)
        return false;
    raise(signal);
    return true;
}

// The handlers write it on the way out, from room kept in this object: nothing is allocated
// there. A sequence longer than the presenter ever makes is a fault to see at once.
void CTtyTerminal::SetExitSequence(const char* bytes, std::size_t size)
{
    if (size > sizeof exitSequence)
        std::abort();
    const CHeldSignals held(HandledSignals());
    exitSize = size;
    std::memcpy(exitSequence, bytes, size);
}
