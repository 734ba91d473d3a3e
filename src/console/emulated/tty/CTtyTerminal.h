#pragma once

#include "CHeldBackWriter.h"
#include "CTtyModes.h"
#include "CTtySignals.h"
#include "console/emulated/CPresenter.h"
#include "console/emulated/CTerminalIo.h"

#include <csignal>
#include <cstddef>

// The terminal the process runs on, taken for the game (raw input, auto-wrap off) and handed back
// as it was found on every way out, signals and hang-ups included; README.md ("How it is built")
// tells every path. It ties together the terminal's modes and foreground (CTtyModes), the writes
// that never wait (CHeldBackWriter) and the signal handlers (CTtySignals), whose calls into this
// class are those of CSignalTarget.
class CTtyTerminal final : public CTerminalIo, private CSignalTarget {
public:
    // The controlling terminal, or without one the terminal standard input and output are on.
    CTtyTerminal();
    // The terminal open on `fd`, which this object closes once it hands the terminal back. Where
    // there is none (-1, or a descriptor that is no terminal), the game cannot be played: it
    // says so in a line on standard error and the process ends with status 1.
    explicit CTtyTerminal(int fd);
    ~CTtyTerminal() override;
    CTtyTerminal(const CTtyTerminal&) = delete;
    CTtyTerminal& operator=(const CTtyTerminal&) = delete;

    CTerminalTraits Traits() override;
    int Read(unsigned char* bytes, int size, int timeoutMs) override;
    void Write(const char* bytes, std::size_t size) override;
    bool Backlogged() override;
    long long Now() override;
    int Sleep(int milliseconds) override;
    int Columns() override;
    int Rows() override;
    bool TakeRepaint() override;
    void SetSignalKeys(bool on) override;
    bool RaiseSignalKey(int code) override;
    // Keeps room for the presenter's longest; a longer one ends the process at once (SIGABRT),
    // rather than be cut.
    void SetExitSequence(const char* bytes, std::size_t size) override;
    void Restore() override;

private:
    // What the signal handlers call, each safe in a handler; HandBack and TakeModes serve the
    // game's own thread too, with the handled signals held off.
    void HandBack() override;
    void TakeAgain() override;
    void Resized() override;
    void TakeModes();

    void WaitForForegroundAgain();
    [[noreturn]] void HangUp();
    bool WaitForInput(int milliseconds);

    // The signal handlers read and change what follows; the game's own thread changes it only
    // while it holds those signals off.
    int fd = -1;
    CDescriptorDevice device;
    CHeldBackWriter output;
    CTtyModes modes;
    CTtySignals signals;
    bool holding = false;     // the terminal is the game's, from taking it to handing it back
    bool modesTaken = false;  // the game's modes are in force
    bool draining = false;    // output was held back, and the terminal's queue may not have drained yet
    char exitSequence[CPresenter::longestExitSequence]{};
    std::size_t exitSize = 0;
    volatile std::sig_atomic_t repaint = 0;
};
