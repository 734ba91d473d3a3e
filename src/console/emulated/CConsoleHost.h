#pragma once

#include "CFramePacer.h"
#include "CKeyDecoder.h"
#include "CKeyQueue.h"
#include "CPresenter.h"
#include "CScreenBuffer.h"
#include "CSizeNotice.h"
#include "CStdoutCapture.h"
#include "CTerminalIo.h"

#include <cstdio>
#include <string>
#include <vector>
#if !defined(__GLIBC__) && __has_include(<stdio_ext.h>)
#include <stdio_ext.h>
#endif

// The emulated console on a terminal: the screen buffer the console functions work on, shown on
// the terminal whenever a person could be looking (before a sleep, before a key read that waits,
// at the end), and the key codes decoded from what the terminal sends. While the terminal is
// smaller than the game, a notice says so in place of the game, whose time stands still.
class CConsoleHost {
public:
    // The running console; the first call starts it on the process's terminal and arranges for
    // the terminal to be handed back when the process exits.
    static CConsoleHost& Instance() { return running != nullptr ? *running : StartOnProcessTerminal(); }
    // Runs the console on the given terminal until Stop (tests hand in a virtual one).
    static CConsoleHost& Start(CTerminalIo& terminal);
    // Shows the last screen and hands the terminal back.
    static void Stop();

    // The screen buffer, with what printf has written so far on it.
    CScreenBuffer& Screen()
    {
        TakePrinted();
        return screen;
    }
    // Text written at the cursor in the attribute in force, as by the console's own output, after
    // what printf has written before it.
    void Write(const char* bytes, std::size_t size)
    {
        TakePrinted();
        screen.Write(bytes, size);
    }
    // Whether a key code is waiting; never waits.
    bool KeyWaiting();
    // The next key code, waiting for a key if none is there; -1 when there is no input.
    int ReadKey();
    void Sleep(int milliseconds);

private:
    explicit CConsoleHost(CTerminalIo& io);
    static CConsoleHost& StartOnProcessTerminal();
    static void TakePrinted();
    static bool Utf8Locale();
    int TerminalColumns();
    int TerminalRows();
    void TakeResize();
    void Refit();
    CScreenBuffer& Shown();
    void HoldWhileTooSmall();
    void Present(bool last = false);
    void AwaitAnswer();
    int WaitLimit();
    void Pump(int timeoutMs);
    void SetSignalKeys(bool on);
    static bool IsSignalKey(const CKey& key);

    static CConsoleHost* running;
    static bool takingPrinted;  // a flush of standard output is under way

    CTerminalIo& terminal;
    const CTerminalTraits traits;  // read once: they hold for the whole run
    CScreenBuffer screen;
    int terminalColumns;  // the terminal's size as last taken
    int terminalRows;
    CSizeNotice notice;
    bool leaving = false;  // an Esc let through the notice waits for the game, which ends on it
    CPresenter presenter;
    CFramePacer pacer;
    std::string frame;  // a frame with its requests
    CKeyDecoder decoder;
    std::vector<CKey> decoded;  // the keys of one read, on their way to the queue
    CKeyQueue keys;
    bool inputOpen = true;
    bool signalKeys = true;  // Ctrl+C, Ctrl+Z and Ctrl+\ act as signals, not keys
    CStdoutCapture capture;
};

// Standard output is buffered: what printf writes waits there until the console next acts on its
// screen buffer, and is handed on then, ahead of it, as if it had been written at once. Where the
// C library tells whether anything waits, an empty buffer costs no flush. The check is made at
// every console call: glibc's FILE shows it in fields of its own, which its inline putc reads
// too, at no call's cost; other C libraries tell through __fpending, where they have it. What
// the flush hands on may be written into the console again (the benchmark's recorder does so):
// that finds nothing more to take.
inline void CConsoleHost::TakePrinted()
{
    if (takingPrinted)
        return;
#if defined(__GLIBC__)
    if (stdout->_IO_write_ptr == stdout->_IO_write_base)
        return;
#elif __has_include(<stdio_ext.h>)
    if (__fpending(stdout) == 0)
        return;
#endif
    takingPrinted = true;
    std::fflush(stdout);
    takingPrinted = false;
}
