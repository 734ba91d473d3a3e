#include "CTtySignals.h"

#include <cerrno>
#include <initializer_list>
#include <unistd.h>

namespace {

// The terminal whose handlers are installed, and the SIGCONTs received: the handlers' own state.
CSignalTarget* target = nullptr;
volatile std::sig_atomic_t continues = 0;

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

// The signals held off but in the wait for input.
constexpr int waitSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};

sigset_t WaitSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : waitSignals)
        sigaddset(&signals, signal);
    return signals;
}

void SetHandler(int signal, void (*handler)(int), int flags, struct sigaction* previous)
{
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    action.sa_mask = HandledSignals();
    sigaction(signal, &action, previous);
}

}  // namespace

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

void CTtySignals::Install(CSignalTarget& terminal)
{
    target = &terminal;
    const sigset_t ending = EndingSignals();
    for (int signal = 1; signal < NSIG; ++signal) {
        if (!sigismember(&ending, signal))
            continue;
        sigaction(signal, nullptr, &previous[signal]);
        // A signal the parent made the process ignore (nohup, say) stays ignored.
        if (previous[signal].sa_handler != SIG_IGN)
            SetHandler(signal, OnEndingSignal, SA_RESETHAND, nullptr);
    }
    sigaction(SIGTSTP, nullptr, &previous[SIGTSTP]);
    if (previous[SIGTSTP].sa_handler != SIG_IGN)
        SetHandler(SIGTSTP, OnStopSignal, SA_RESTART, nullptr);
    SetHandler(SIGCONT, OnContinueSignal, SA_RESTART, &previous[SIGCONT]);
    SetHandler(SIGWINCH, OnResizeSignal, SA_RESTART, &previous[SIGWINCH]);
    SetHandler(SIGPIPE, SIG_IGN, 0, &previous[SIGPIPE]);
    // A write from the background stops the game, whatever the parent made of SIGTTOU: ignored or
    // held off, it would let the write through onto another job's screen.
    SetHandler(SIGTTOU, SIG_DFL, 0, &previous[SIGTTOU]);
    const sigset_t heldOff = WaitSignals();
    sigprocmask(SIG_BLOCK, &heldOff, &found);
    const sigset_t stopOnWrite = OneSignal(SIGTTOU);
    sigprocmask(SIG_UNBLOCK, &stopOnWrite, nullptr);
    waitMask = found;
    for (int signal : waitSignals)
        sigdelset(&waitMask, signal);
    sigdelset(&waitMask, SIGTTOU);
}

void CTtySignals::Remove()
{
    {
        const CHeldSignals held(HandledSignals());
        const sigset_t ending = EndingSignals();
        for (int signal = 1; signal < NSIG; ++signal)
            if (sigismember(&ending, signal))
                sigaction(signal, &previous[signal], nullptr);
        for (int signal : {SIGTSTP, SIGCONT, SIGWINCH, SIGPIPE, SIGTTOU})
            sigaction(signal, &previous[signal], nullptr);
        target = nullptr;
    }
    sigprocmask(SIG_SETMASK, &found, nullptr);
}

// Signals pending and unblocked are delivered before sigprocmask returns.
void CTtySignals::LetThrough()
{
    const sigset_t heldOff = WaitSignals();
    sigset_t before;
    sigprocmask(SIG_UNBLOCK, &heldOff, &before);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

int CTtySignals::Continues()
{
    return continues;
}

void CTtySignals::EndAsHangUp()
{
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigaction(SIGHUP, &fallback, nullptr);
    const sigset_t hangUp = OneSignal(SIGHUP);
    sigprocmask(SIG_UNBLOCK, &hangUp, nullptr);
    raise(SIGHUP);
    _exit(128 + SIGHUP);
}

// ---------------------------------------------------------------------------------------------
// The handlers: from here to the end of the file, everything runs inside a signal handler.

// Hands the terminal back, then lets the signal end the process as it would have: the handler
// was reset to the default on entry, and the signal raised here is delivered when it returns
// (a fault recurs when the faulting instruction runs again).
void CTtySignals::OnEndingSignal(int signal)
{
    const int savedErrno = errno;
    if (target != nullptr)
        target->HandBack();
    raise(signal);
    errno = savedErrno;
}

// Ctrl+Z: hands the terminal back and stops; the resume takes it again. Where no shell can resume
// the process (its process group is orphaned: a pane's or a remote session's own command), the
// kernel discards the stop: the game takes the terminal back at once, and Ctrl+Z does nothing.
// SIGCONT, held off here, is pending once the process has been stopped and resumed.
void CTtySignals::OnStopSignal(int signal)
{
    const int savedErrno = errno;
    if (target != nullptr)
        target->HandBack();
    struct sigaction ours {};
    SetHandler(signal, SIG_DFL, 0, &ours);
    const sigset_t stop = OneSignal(signal);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(signal);  // stops here until continued
    sigaction(signal, &ours, nullptr);
    sigset_t waiting;
    sigpending(&waiting);
    if (target != nullptr && !sigismember(&waiting, SIGCONT))
        target->TakeAgain();
    errno = savedErrno;
}

// Whatever stopped the process (Ctrl+Z, SIGSTOP, a read or write from the background), the shell
// may have set its own modes meanwhile: the game's are set again, and the screen repainted.
void CTtySignals::OnContinueSignal(int)
{
    const int savedErrno = errno;
    continues = continues + 1;
    if (target != nullptr)
        target->TakeAgain();
    errno = savedErrno;
}

void CTtySignals::OnResizeSignal(int)
{
    if (target != nullptr)
        target->Resized();
}
