#pragma once

#include <csignal>
#include <cstddef>
#include <termios.h>

// The modes the game runs a terminal in, and the way back out of them on every path: the end
// of the process, the signals that end it (the terminal is handed back, then the signal takes
// its default course), Ctrl+Z (handed back while stopped, taken again on resuming) and resizes.
// Each mode turned on pushes its undo step; leaving runs them in reverse. All of it is safe to
// run from a signal handler.
class CTerminalModes {
public:
    // Takes the terminal on `fd`: raw input, auto-wrap off, the signal handlers. False, with
    // nothing changed, where fd is not a terminal.
    bool Enter(int fd);
    // Hands the terminal back and removes the handlers.
    void Leave();

    // Whether Ctrl+C, Ctrl+Z and Ctrl+\ raise their signals or arrive as bytes.
    void SetSignalKeys(bool on);
    // The bytes written first on the way out.
    void SetExitSequence(const char* bytes, std::size_t size);
    // True, once, after a resize or a resume.
    bool TakeRepaint();
    // Writes all the bytes, holding off the signals that would hand the terminal back in the
    // middle of an escape sequence.
    void Write(const char* bytes, std::size_t size) const;

private:
    struct CModeStep {
        void (*apply)(CTerminalModes&);
        void (*undo)(CTerminalModes&);
    };

    void Push(CModeStep step);
    void Suspend();
    void Resume();
    void InstallHandlers();
    void RemoveHandlers();
    static void ApplyRawInput(CTerminalModes& modes);
    static void UndoRawInput(CTerminalModes& modes);
    static void ApplyNoAutoWrap(CTerminalModes& modes);
    static void UndoNoAutoWrap(CTerminalModes& modes);
    static void ApplyNothing(CTerminalModes& modes);
    static void UndoScreen(CTerminalModes& modes);
    static void OnEndingSignal(int signal);
    static void OnStopSignal(int signal);
    static void OnRepaintSignal(int signal);

    int fd = -1;
    termios original{};
    termios raw{};
    CModeStep steps[4]{};
    int stepCount = 0;
    bool suspended = false;
    char exitSequence[64]{};
    std::size_t exitSize = 0;
    volatile std::sig_atomic_t repaint = 0;
    struct sigaction previous[NSIG]{};  // the dispositions found, by signal number
};
