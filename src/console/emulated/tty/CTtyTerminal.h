#pragma once

#include "console/emulated/CTerminalIo.h"

#include <csignal>
#include <cstddef>
#include <string>
#include <sys/types.h>
#include <termios.h>

// The terminal the process runs on, taken for the game (raw input, auto-wrap off) and handed back
// as it was found on every way out, signals and hang-ups included; README.md ("How it is built")
// tells every path.
class CTtyTerminal final : public CTerminalIo {
public:
    // The controlling terminal, or without one the terminal standard input and output are on.
    CTtyTerminal();
    // The terminal open on `fd`, which this object closes once it hands the terminal back; -1
    // for none.
    explicit CTtyTerminal(int fd);
    ~CTtyTerminal() override;
    CTtyTerminal(const CTtyTerminal&) = delete;
    CTtyTerminal& operator=(const CTtyTerminal&) = delete;

    int Read(unsigned char* bytes, int size, int timeoutMs) override;
    void Write(const char* bytes, std::size_t size) override;
    bool Backlogged() override;
    bool PacedByAnswers() override;
    long long Now() override;
    int Sleep(int milliseconds) override;
    int Columns() override;
    int Rows() override;
    bool TakeRepaint() override;
    void SetSignalKeys(bool on) override;
    bool RaiseSignalKey(int code) override;
    bool ErasesInBackground() override;
    void SetExitSequence(const char* bytes, std::size_t size) override;
    void Restore() override;

private:
    void WaitForForeground() const;
    bool InForeground() const;
    void WaitForForegroundAgain();
    termios GameModes() const;
    void TakeModes();
    void HandBack();
    [[noreturn]] void HangUp();
    void FinishWrite(long long deadline);
    void WriteHeldBack();
    bool WaitForInput(int milliseconds);
    void InstallHandlers();
    void RemoveHandlers();
    static void OnEndingSignal(int signal);
    static void OnStopSignal(int signal);
    static void OnContinueSignal(int signal);
    static void OnResizeSignal(int signal);

    // The signal handlers read and change what follows; the game's own thread changes it only
    // while it holds those signals off.
    int fd = -1;
    bool controlling = false;  // the controlling terminal, whose signal keys reach the process
    pid_t group = 0;           // the process's own group, which never changes
    termios original{};
    bool signalKeys = true;
    bool holding = false;           // the terminal is the game's, from taking it to handing it back
    bool modesTaken = false;        // the game's modes are in force
    std::string heldBack;           // output the terminal has not taken yet
    const char* pending = nullptr;  // what of it is left
    std::size_t pendingSize = 0;
    char exitSequence[64]{};
    std::size_t exitSize = 0;
    volatile std::sig_atomic_t repaint = 0;
    volatile std::sig_atomic_t continues = 0;  // SIGCONTs received: whether a stop took
    struct sigaction previous[NSIG] {};        // the dispositions found, by signal number
};
