#pragma once

#include <csignal>

// The process's signals while the game holds its terminal: the signals that end the process, the
// mask that holds them off, and the handlers, installed and removed here. Every line that runs in
// a handler is in CTtySignals.cpp, and outside that file a handler calls only the operations of
// CSignalTarget: what runs in a handler ends at that border.

// What the handlers do to the terminal. Each of these runs inside a signal handler, and what it
// runs must be async-signal-safe: system calls and stores, no allocation, no lock, no stdio.
class CSignalTarget {
public:
    // Hands the terminal back as it was found: on a signal that ends the process, before a stop.
    virtual void HandBack() = 0;
    // After a resume, or a stop that did not take: where the terminal is still the game's, takes
    // it again and asks for a repaint (the shell may have set its own modes and drawn meanwhile).
    virtual void TakeAgain() = 0;
    // The terminal was resized: asks for a repaint.
    virtual void Resized() = 0;

protected:
    ~CSignalTarget() = default;
};

// The signals whose handlers use the terminal: held off while the game's thread changes what
// they use, and while one of them runs, so that no handler cuts into another.
const sigset_t& HandledSignals();
sigset_t OneSignal(int signal);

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

// The handlers of one terminal, from Install to Remove; one at a time in a process.
//
// A stop (SIGTSTP), a resume (SIGCONT) and a resize (SIGWINCH) are held off but in the wait for
// input, which lets them in (ppoll with WaitMask): one that lands between the host's look for a
// repaint and that wait is taken as the wait begins, and wakes it, instead of waiting for the next
// key. So their handlers, the only ones that change the output held back and the repaint flag and
// return, never cut into the game's thread elsewhere; a signal that ends the process may, but the
// thread never runs again after it.
class CTtySignals {
public:
    // Every signal whose default ends the process hands the terminal back first, then ends it as
    // it would have; Ctrl+Z hands it back while stopped; a resume takes it again; a resize asks
    // for a repaint; SIGPIPE is ignored; SIGTTOU stops the process (a write from the background).
    // A signal found ignored (nohup) stays ignored, but SIGTTOU. From here on the stop, the resume
    // and the resize are held off but in the wait.
    void Install(CSignalTarget& target);
    // The dispositions and the signal mask found, put back: a stop, a resume or a resize that
    // came since the last wait takes its own course then.
    void Remove();
    // The signal mask of the wait for input: the one found, which lets in the stop, the resume and
    // the resize.
    const sigset_t& WaitMask() const { return waitMask; }
    // Lets the signals held off in now, outside the wait: for the resume that a stop leaves
    // behind it, held off while the handler that stopped ran.
    static void LetThrough();
    // SIGCONTs received so far: whether a stop took.
    static int Continues();
    // Ends the process as SIGHUP ends it, even where SIGHUP is ignored (nohup): for a terminal
    // that has hung up and never comes back. Call it with the handled signals held.
    [[noreturn]] static void EndAsHangUp();

private:
    static void OnEndingSignal(int signal);
    static void OnStopSignal(int signal);
    static void OnContinueSignal(int signal);
    static void OnResizeSignal(int signal);

    struct sigaction previous[NSIG] {};  // the dispositions found, by signal number
    sigset_t found{};                    // the signal mask found
    sigset_t waitMask{};
};
