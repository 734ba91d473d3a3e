#include "CTtyTerminal.h"

#include "Terminfo.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The one terminal the signal handlers hand back.
CTtyTerminal* active = nullptr;

// How long a way out waits for a terminal that takes no output. Past it the bytes that hand
// the screen back (colours, cursor) are given up; the modes are handed back all the same.
constexpr int handBackMs = 500;

// ---------------------------------------------------------------------------------------------
// Signals

// Every signal whose default action ends the process, besides the real-time ones: each hands
// the terminal back first. SIGPIPE is not among them: it is ignored while the game runs, so
// that a standard output whose reader has gone fails its writes instead of ending the game.
constexpr int endingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1,
    SIGSEGV,   SIGUSR2, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef __linux__
    SIGSTKFLT, SIGIO,   SIGPWR,  // elsewhere SIGIO and SIGPWR are ignored by default, or absent
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
};

sigset_t EndingSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : endingSignals)
        sigaddset(&signals, signal);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        sigaddset(&signals, signal);
#endif
    return signals;
}

// The signals whose handlers use the terminal: held off while the game's thread changes what
// they use, and while one of them runs, so that no handler cuts into another.
const sigset_t& HandledSignals()
{
    static const sigset_t signals = [] {
        sigset_t handled = EndingSignals();
        sigaddset(&handled, SIGTSTP);
        sigaddset(&handled, SIGCONT);
        return handled;
    }();
    return signals;
}

sigset_t OneSignal(int signal)
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, signal);
    return signals;
}

// Holds the signals off while it lives; they are delivered when it ends.
class CHeldSignals {
public:
    explicit CHeldSignals(const sigset_t& signals) { sigprocmask(SIG_BLOCK, &signals, &old); }
    ~CHeldSignals() { sigprocmask(SIG_SETMASK, &old, nullptr); }
    CHeldSignals(const CHeldSignals&) = delete;
    CHeldSignals& operator=(const CHeldSignals&) = delete;

private:
    sigset_t old;
};

void Install(int signal, void (*handler)(int), int flags, struct sigaction* previous)
{
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    action.sa_mask = HandledSignals();
    sigaction(signal, &action, previous);
}

// ---------------------------------------------------------------------------------------------
// Output

long long MonotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Writes what the terminal takes now; `bytes` and `size` follow what is written, so that whoever
// takes the job over goes on from there. Returns false while bytes are left that the terminal
// does not take yet; a terminal that has gone takes nothing more, and its bytes are dropped.
bool WriteNow(int fd, const char*& bytes, std::size_t& size)
{
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written > 0) {
            bytes += written;
            size -= static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EAGAIN) {
            return false;
        } else if (written == 0 || errno != EINTR) {
            size = 0;
        }
    }
    return true;
}

// How often held-back output is tried again: a pseudo-terminal tells that it takes output again
// only once its reader has taken nearly all it holds, so a wait for it would stall for long.
constexpr int retryMs = 10;

// Writes the bytes as the terminal takes them, until all are written, the terminal has gone, or
// `deadline` has passed.
void Drain(int fd, const char*& bytes, std::size_t& size, long long deadline)
{
    while (!WriteNow(fd, bytes, size) && MonotonicMs() < deadline)
        poll(nullptr, 0, retryMs);
}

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

// The controlling terminal, opened afresh whatever standard input and output are; without one
// (under setsid, say), the terminal that standard input and output are both on, opened afresh
// so that the mode of its descriptor (non-blocking) stays ours. -1 without either.
int OpenTerminal()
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

}  // namespace

// ---------------------------------------------------------------------------------------------
// Taking the terminal and handing it back

CTerminalIo& ProcessTerminal()
{
    static CTtyTerminal* const tty = new CTtyTerminal;
    return *tty;
}

CTtyTerminal::CTtyTerminal() : CTtyTerminal(OpenTerminal()) {}

CTtyTerminal::CTtyTerminal(int terminal) : fd(terminal)
{
    termios found{};
    if (fd >= 0 && tcgetattr(fd, &found) != 0) {
        close(fd);
        fd = -1;
    }
    if (fd < 0)
        return;
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    controlling = tcgetsid(fd) != -1;
    group = getpgrp();
    // The handlers come first and go last: a signal at any moment in between finds what it must
    // undo.
    active = this;
    InstallHandlers();
    WaitForForeground();
    const CHeldSignals held(HandledSignals());
    tcgetattr(fd, &original);
    holding = true;
    TakeModes();
}

CTtyTerminal::~CTtyTerminal()
{
    Restore();
}

// A job started in the background waits, stopped, until it is brought to the foreground: the
// modes it found before would be those the shell set for itself, and changing them would take
// the terminal from the shell. Where the stop does not take (SIGTTIN ignored, or a process
// group that no shell can bring back), it looks again every so often.
void CTtyTerminal::WaitForForeground() const
{
    while (!InForeground()) {
        kill(0, SIGTTIN);
        if (!InForeground())
            poll(nullptr, 0, 100);
    }
}

// Whether the process may use the terminal: not while another job has it in the foreground (a
// shell that took it back), when nothing is to be written to it, its modes are not to be changed
// and its input is not to be flushed.
bool CTtyTerminal::InForeground() const
{
    if (!controlling)
        return true;
    const pid_t foreground = tcgetpgrp(fd);
    return foreground < 0 || foreground == group;
}

// The game's modes from those found: raw input with the signal keys as set, no output processing.
termios CTtyTerminal::GameModes() const
{
    termios modes = original;
    // Input: no break-to-SIGINT, CR stays CR (Enter reads 13), no parity check, all 8 bits,
    // and Ctrl+S and Ctrl+Q reach the game instead of pausing the output.
    modes.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    // Output: no processing, so LF only moves down a row; the presenter relies on it.
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    modes.c_cflag |= CS8;
    // No echo, bytes as they come rather than lines, no Ctrl+V literal-next. During play
    // Ctrl+C, Ctrl+Z and Ctrl+\ act as signals, where the terminal's signals reach the process
    // (it is the controlling terminal); NOFLSH keeps them from discarding output already
    // written, which could cut an escape sequence before the way out writes its own.
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    if (signalKeys && controlling)
        modes.c_lflag |= ISIG;
    modes.c_lflag |= NOFLSH;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    return modes;
}

// Safe in a signal handler, as are HandBack and FinishWrite.
void CTtyTerminal::TakeModes()
{
    if (!InForeground())
        return;
    const long long deadline = MonotonicMs() + handBackMs;
    FinishWrite(deadline);
    const termios modes = GameModes();
    tcsetattr(fd, TCSANOW, &modes);
    modesTaken = true;
    const char* bytes = "\x1b[?7l";  // auto-wrap off: writing the bottom-right cell must not scroll
    std::size_t size = 5;
    Drain(fd, bytes, size, deadline);
}

// The write under way is finished first, so that the terminal is not left inside an escape
// sequence. The modes are set at once (TCSANOW): waiting for the output to drain would wait for
// ever on a terminal that takes none. Once another job has the terminal, nothing is touched:
// what the game had set is that job's now, and the keys typed are for it.
void CTtyTerminal::HandBack()
{
    if (!modesTaken)
        return;
    modesTaken = false;
    if (!InForeground())
        return;
    const CHeldSignals held(OneSignal(SIGTTOU));
    const long long deadline = MonotonicMs() + handBackMs;
    FinishWrite(deadline);
    const char* bytes = exitSequence;
    std::size_t size = exitSize;
    Drain(fd, bytes, size, deadline);
    bytes = "\x1b[?7h";
    size = 5;
    Drain(fd, bytes, size, deadline);
    tcsetattr(fd, TCSANOW, &original);
    tcflush(fd, TCIFLUSH);  // keys typed ahead and not read: no half-read key reaches the shell
}

// Another job took the terminal during play (the shell, once the script that started the game
// ended). The game waits, stopped, until it is brought back, as at its start; where nothing can
// bring it back (the stop does not take: a process group no shell knows), it ends as on a
// hang-up, leaving the terminal to the job that has it.
void CTtyTerminal::WaitForForegroundAgain()
{
    {
        const CHeldSignals held(HandledSignals());
        modesTaken = false;
    }
    while (!InForeground()) {
        const int continuesBefore = continues;
        kill(0, SIGTTIN);
        if (continues == continuesBefore && !InForeground())
            HangUp();
    }
    // Given back without a stop and a resume, whose handler would have done this.
    const CHeldSignals held(HandledSignals());
    if (!modesTaken) {
        TakeModes();
        repaint = 1;
    }
}

void CTtyTerminal::FinishWrite(long long deadline)
{
    Drain(fd, pending, pendingSize, deadline);
}

void CTtyTerminal::Restore()
{
    if (fd < 0)
        return;
    {
        const CHeldSignals held(HandledSignals());
        HandBack();
        holding = false;
        RemoveHandlers();
        active = nullptr;
    }  // a signal that came meanwhile takes its own course now, the terminal handed back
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
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigaction(SIGHUP, &fallback, nullptr);
    const sigset_t hangUp = OneSignal(SIGHUP);
    sigprocmask(SIG_UNBLOCK, &hangUp, nullptr);
    raise(SIGHUP);
    _exit(128 + SIGHUP);
}

void CTtyTerminal::InstallHandlers()
{
    const sigset_t ending = EndingSignals();
    for (int signal = 1; signal < NSIG; ++signal) {
        if (!sigismember(&ending, signal))
            continue;
        sigaction(signal, nullptr, &previous[signal]);
        // A signal the parent made the process ignore (nohup, say) stays ignored.
        if (previous[signal].sa_handler != SIG_IGN)
            Install(signal, OnEndingSignal, SA_RESETHAND, nullptr);
    }
    sigaction(SIGTSTP, nullptr, &previous[SIGTSTP]);
    if (previous[SIGTSTP].sa_handler != SIG_IGN)
        Install(SIGTSTP, OnStopSignal, SA_RESTART, nullptr);
    Install(SIGCONT, OnContinueSignal, SA_RESTART, &previous[SIGCONT]);
    Install(SIGWINCH, OnResizeSignal, SA_RESTART, &previous[SIGWINCH]);
    Install(SIGPIPE, SIG_IGN, 0, &previous[SIGPIPE]);
}

void CTtyTerminal::RemoveHandlers()
{
    const sigset_t ending = EndingSignals();
    for (int signal = 1; signal < NSIG; ++signal)
        if (sigismember(&ending, signal))
            sigaction(signal, &previous[signal], nullptr);
    for (int signal : {SIGTSTP, SIGCONT, SIGWINCH, SIGPIPE})
        sigaction(signal, &previous[signal], nullptr);
}

// Hands the terminal back, then lets the signal end the process as it would have: the handler
// was reset to the default on entry, and the signal raised here is delivered when it returns
// (a fault recurs when the faulting instruction runs again).
void CTtyTerminal::OnEndingSignal(int signal)
{
    const int savedErrno = errno;
    if (active != nullptr)
        active->HandBack();
    raise(signal);
    errno = savedErrno;
}

// Ctrl+Z: hands the terminal back and stops; the resume takes it again. Where no shell can resume
// the process (its process group is orphaned: a pane's or a remote session's own command), the
// kernel discards the stop: the game takes the terminal back at once, and Ctrl+Z does nothing.
// SIGCONT, held off here, is pending once the process has been stopped and resumed.
void CTtyTerminal::OnStopSignal(int signal)
{
    const int savedErrno = errno;
    if (active != nullptr)
        active->HandBack();
    struct sigaction ours {};
    Install(signal, SIG_DFL, 0, &ours);
    const sigset_t stop = OneSignal(signal);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(signal);  // stops here until continued
    sigaction(signal, &ours, nullptr);
    sigset_t waiting;
    sigpending(&waiting);
    if (active != nullptr && active->holding && !sigismember(&waiting, SIGCONT)) {
        active->TakeModes();
        active->repaint = 1;
    }
    errno = savedErrno;
}

// Whatever stopped the process (Ctrl+Z, SIGSTOP, a read or write from the background), the shell
// may have set its own modes meanwhile: the game's are set again, and the screen repainted.
void CTtyTerminal::OnContinueSignal(int)
{
    const int savedErrno = errno;
    if (active != nullptr) {
        active->continues = active->continues + 1;
        if (active->holding) {
            active->TakeModes();
            active->repaint = 1;
        }
    }
    errno = savedErrno;
}

void CTtyTerminal::OnResizeSignal(int)
{
    if (active != nullptr)
        active->repaint = 1;
}

// ---------------------------------------------------------------------------------------------
// Input, output, time and size

int CTtyTerminal::Read(unsigned char* bytes, int size, int timeoutMs)
{
    if (fd < 0)
        return -1;
    if (!InForeground()) {
        WaitForForegroundAgain();
        return 0;
    }
    if (!WaitForInput(timeoutMs))
        return 0;
    const ssize_t count = read(fd, bytes, static_cast<std::size_t>(size));
    if (count > 0)
        return static_cast<int>(count);
    if (count < 0 && (errno == EINTR || errno == EAGAIN))
        return 0;
    HangUp();  // end of file or an error on a terminal that was open: it has gone for good
}

// What the terminal does not take at once is kept, and `pending` follows it, with the signals held
// off, so that a handler that hands the terminal back finishes it first.
void CTtyTerminal::Write(const char* bytes, std::size_t size)
{
    if (fd < 0)
        return;
    if (!InForeground()) {
        WaitForForegroundAgain();
        return;  // the screen is repainted whole now
    }
    const CHeldSignals held(HandledSignals());
    if (pendingSize > 0) {
        std::string joined(pending, pendingSize);
        joined.append(bytes, size);
        heldBack.swap(joined);
        pending = heldBack.data();
        pendingSize = heldBack.size();
        WriteNow(fd, pending, pendingSize);
        return;
    }
    WriteNow(fd, bytes, size);
    if (size > 0) {
        heldBack.assign(bytes, size);
        pending = heldBack.data();
        pendingSize = size;
    }
}

// Writes what the terminal takes now of the output held back.
void CTtyTerminal::WriteHeldBack()
{
    const CHeldSignals held(HandledSignals());
    WriteNow(fd, pending, pendingSize);
}

// Output held back, or, where the terminal tells (a serial line does; a pseudo-terminal, whose
// reader is another program, does not), waiting in the terminal's own queue.
bool CTtyTerminal::Backlogged()
{
    int queued = 0;
    return pendingSize > 0 || (fd >= 0 && ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0);
}

bool CTtyTerminal::PacedByAnswers()
{
    return fd >= 0;
}

// Waits for input up to `milliseconds` (-1: no limit), writing the output held back meanwhile
// every few milliseconds. True once input is there; false when the time has passed, a signal
// came, or the output held back has all been written.
bool CTtyTerminal::WaitForInput(int milliseconds)
{
    const long long end = milliseconds < 0 ? -1 : MonotonicMs() + milliseconds;
    for (;;) {
        const bool backlogged = Backlogged();
        int wait = milliseconds < 0 ? -1 : static_cast<int>(std::max(end - MonotonicMs(), 0LL));
        if (backlogged)
            wait = wait < 0 ? retryMs : std::min(wait, retryMs);
        pollfd input{fd, POLLIN, 0};
        const int ready = poll(&input, 1, wait);
        if (ready != 0)
            return ready > 0;
        if (!backlogged)
            return false;
        WriteHeldBack();
        if (!Backlogged() || (end >= 0 && MonotonicMs() >= end))
            return false;
    }
}

long long CTtyTerminal::Now()
{
    return MonotonicMs();
}

// Without a terminal the descriptor is -1, which poll() passes over: a plain sleep.
int CTtyTerminal::Sleep(int milliseconds)
{
    if (fd >= 0 && !InForeground())
        WaitForForegroundAgain();
    const long long end = MonotonicMs() + milliseconds;
    WaitForInput(milliseconds);
    return static_cast<int>(std::max(end - MonotonicMs(), 0LL));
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

bool CTtyTerminal::TakeRepaint()
{
    if (!repaint)
        return false;
    repaint = 0;
    return true;
}

void CTtyTerminal::SetSignalKeys(bool on)
{
    if (fd < 0)
        return;
    const CHeldSignals held(HandledSignals());
    signalKeys = on;
    if (modesTaken && InForeground()) {
        const termios modes = GameModes();
        tcsetattr(fd, TCSANOW, &modes);
    }
}

// Where the terminal's own signal keys cannot reach the process (it is not the controlling
// terminal), or the terminal sent them in a keyboard protocol, the keys raise their signals here.
bool CTtyTerminal::RaiseSignalKey(int code)
{
    const int signal = code == 3 ? SIGINT : code == 28 ? SIGQUIT : code == 26 ? SIGTSTP : 0;
    if (fd < 0 || signal == 0)
        return false;
    raise(signal);
    return true;
}

void CTtyTerminal::SetExitSequence(const char* bytes, std::size_t size)
{
    const CHeldSignals held(HandledSignals());
    exitSize = std::min(size, sizeof exitSequence);
    std::memcpy(exitSequence, bytes, exitSize);
}

// As the terminal type's terminfo entry says, except in tmux: it erases in the background colour
// although the types it sets (screen, tmux-256color) do not say so. A GNU screen started inside
// tmux does not, and it marks what runs in it with STY.
bool CTtyTerminal::ErasesInBackground()
{
    const bool inTmux = std::getenv("TMUX") != nullptr && std::getenv("STY") == nullptr;
    return inTmux || TerminalErasesInBackground(std::getenv("TERM"));
}
