#pragma once

#include <sys/types.h>
#include <termios.h>

// The terminal's modes and its foreground: which terminal the game plays in, the modes found on
// it and the game's own, setting either, and whether the process may touch the terminal at all
// (not while another job has it in the foreground). It is handed the descriptor and never
// closes it.
class CTtyModes {
public:
    // The controlling terminal, opened afresh whatever standard input and output are; without one
    // (under setsid, say), the terminal that standard input and output are both on, opened afresh
    // so that the mode of its descriptor (non-blocking) stays ours. -1 without either. The
    // descriptor is kept clear of 0 to 2 and closed on exec.
    static int OpenTerminal();

    explicit CTtyModes(int terminal);

    // Whether the process may use the terminal: not while another job has it in the foreground (a
    // shell that took it back), when nothing is to be written to it, its modes are not to be
    // changed and its input is not to be flushed.
    bool InForeground() const;
    // A job started in the background waits, stopped, until it is brought to the foreground.
    void WaitForForeground() const;

    // Reads the modes found, which HandBack sets again; false where they cannot be read (the
    // descriptor is no terminal, or none at all).
    bool ReadFound();
    // Whether Ctrl+C, Ctrl+Z and Ctrl+\ act as signals in the game's modes; Take sets it.
    void SetSignalKeys(bool on) { signalKeys = on; }

    // Both safe in a signal handler: the game's modes, and those found with the keys typed ahead
    // and not read thrown away. Each takes effect at once (TCSANOW): waiting for the output to
    // drain would wait for ever on a terminal that takes none.
    void Take() const;
    void HandBack() const;

private:
    termios GameModes() const;

    int fd;
    bool controlling;  // the controlling terminal, whose signal keys reach the process
    pid_t group;       // the process's own group, which never changes
    termios found{};
    bool signalKeys = true;
};
