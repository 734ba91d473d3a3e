#pragma once

#include "console/emulated/CTerminalIo.h"

#include <csignal>
#include <cstddef>
#include <termios.h>

// A terminal the process runs on: its modes, the signals that would leave it in them, and the
// bytes to and from it. While the game runs the terminal takes raw input with auto-wrap off;
// every way out hands it back as it was found: the end of the process, every signal whose
// default action ends the process (handed back, then the signal takes its course), a hang-up
// (handed back as far as it goes, then the process ends as SIGHUP ends it), and Ctrl+Z (handed
// back while stopped). Every resume, whatever stopped the process, takes the terminal again and
// asks for a repaint. Without a terminal there is no input (every read fails at once) and the
// output goes nowhere.
class CTtyTerminal final : public CTerminalIo {
public:
    // The controlling terminal, /dev/tty, whatever standard input and output are.
    CTtyTerminal();
    // The terminal open on `fd`, which this object closes once it hands the terminal back; -1
    // for none.
    explicit CTtyTerminal(int fd);
    ~CTtyTerminal() override;
    CTtyTerminal(const CTtyTerminal&) = delete;
    CTtyTerminal& operator=(const CTtyTerminal&) = delete;

    int Read(unsigned char* bytes, int size, int timeoutMs) override;
    void Write(const char* bytes, std::size_t size) override;
    long long Now() override;
    int Sleep(int milliseconds) override;
    int Columns() override;
    int Rows() override;
    bool TakeRepaint() override;
    void SetSignalKeys(bool on) override;
    bool ErasesInBackground() override;
    bool StdoutIsTerminal() override;
    void SetExitSequence(const char* bytes, std::size_t size) override;
    void Restore() override;

private:
    void WaitForForeground() const;
    void TakeModes();
    void HandBack();
    [[noreturn]] void HangUp();
    void FinishWrite(long long deadline);
    void InstallHandlers();
    void RemoveHandlers();
    static void OnEndingSignal(int signal);
    static void OnStopSignal(int signal);
    static void OnContinueSignal(int signal);
    static void OnResizeSignal(int signal);

    // The signal handlers read and change what follows; the game's own thread changes it only
    // while it holds those signals off.
    int fd = -1;
    termios original{};
    termios raw{};
    bool holding = false;     // the terminal is the game's, from taking it to handing it back
    bool modesTaken = false;  // the game's modes are in force
    const char* pending = nullptr;  // what is left of the write under way
    std::size_t pendingSize = 0;
    char exitSequence[64]{};
    std::size_t exitSize = 0;
    volatile std::sig_atomic_t repaint = 0;
    struct sigaction previous[NSIG]{};  // the dispositions found, by signal number
};
