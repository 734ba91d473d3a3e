#pragma once

#include "CTerminalLooks.h"

#include <cstddef>

// A new backend (a folder beside tty/ and web/) provides:
// - its class, derived from CTerminalIo, keeping the rules written at each call below, which the
//   suites of tests/console/TerminalContract.h check: instantiate them for it;
// - its traits (CTerminalTraits), what the host reads once at its start;
// - ProcessTerminal.cpp, the one place that makes the process's terminal (ProcessTerminal());
// - CStdoutCapture.cpp, standard output routed into the console (CStdoutCapture::Start and Stop);
// - CMakeLists.txt, which adds its sources to the build; the console's CMakeLists.txt names the
//   folder of the platform (consoleBackend).
// Read returns the count of bytes typed, and 0 when none came in time: never -1 while input can
// still come, and -1 at every call once it cannot (the process's terminal, whose input ends in a
// hang-up, ends the process then instead). Sleep returns the milliseconds left: 0 once the whole
// time has passed, more when typed input (or a signal, or the output held back all written) woke
// it early.

// What a backend tells the host once, at the start, of itself: facts that hold for the whole run,
// read where the backend learns them (the terminfo entry, the page).
struct CTerminalTraits {
    // Whether the terminal may be at the far end of a link that holds bytes back (a remote
    // session, a relay), so that only its answer to a cursor position request tells what it has
    // shown: the process's terminal may be; a web page's own terminal is not.
    bool pacedByAnswers = false;
    // Whether erasing a cell gives it the background colour in force, as xterm and the terminals
    // emulated in tests do; where it does not (GNU screen), blank cells are written as spaces.
    bool erasesInBackground = true;
    // Whether what the process prints goes into this console, whatever standard output is: it
    // does into the process's own terminal, not into one a program opens beside its own output.
    bool takesStandardOutput = true;
    // How it shows bright backgrounds, solid cells and its cursor: by default bright backgrounds,
    // its block glyphs not taken to fill their cells, and the cursor's shape left as it is.
    CTerminalLooks looks{};
};

// The terminal as the console host reaches it: bytes in, bytes out, a clock and the terminal's
// size. The process's own terminal is ProcessTerminal(); tests hand in a virtual terminal that
// runs on virtual time.
class CTerminalIo {
public:
    virtual ~CTerminalIo() = default;

    // Read once, when the host starts on this terminal.
    virtual CTerminalTraits Traits() = 0;

    // Waits up to `timeoutMs` (-1: as long as it takes) for input and reads what is there.
    // Returns the count of bytes read; 0 when none came in time, a signal cut the wait short or
    // the output held back has all been written; -1 when there is no input to read, now or ever.
    virtual int Read(unsigned char* bytes, int size, int timeoutMs) = 0;
    // Whether the keys the last Read returned may be a key held down, which a keyboard sends again
    // and again: a terminal cannot tell. The web page's touch keys and swipes are each a press of
    // their own, and the page returns them in reads apart from the keyboard's.
    virtual bool ReadMayRepeat() { return true; }
    // Writes the bytes, never waiting: what the terminal does not take now is held back and
    // written as it takes it, during Read and Sleep, and before the terminal is handed back.
    // What is written reaches the terminal in the order of the calls.
    virtual void Write(const char* bytes, std::size_t size) = 0;
    // Whether output is held back, or waits in the terminal's own queue where it tells.
    virtual bool Backlogged() { return false; }
    // Milliseconds from an arbitrary start, never going back.
    virtual long long Now() = 0;
    // Sleeps `milliseconds`, or less: it wakes as soon as input is there to read, a signal came or
    // the output held back has all been written. Returns the milliseconds left, 0 once the whole
    // time has passed.
    virtual int Sleep(int milliseconds) = 0;

    // The terminal's size in cells; 0 where it cannot tell (the host then takes 80x25).
    virtual int Columns() = 0;
    virtual int Rows() = 0;
    // True, once, after the terminal may have lost what it showed: it was resized, or the
    // process was stopped and resumed. The process's terminal learns of either in Read or Sleep.
    virtual bool TakeRepaint() = 0;

    // Whether Ctrl+C, Ctrl+Z and Ctrl+\ raise their signals (true) or reach Read as bytes.
    virtual void SetSignalKeys(bool on) = 0;
    // One of those keys reached Read as a code (3, 26 or 28) while they are on: a terminal whose
    // own signal keys cannot reach the process, or one that sent the key in a keyboard protocol
    // of its own. Returns whether it acted on it as the key's signal; where not, it is a key.
    virtual bool RaiseSignalKey(int) { return false; }
    // The bytes that hand the screen back on the way out (on any way out, signals included); each
    // call replaces the last.
    virtual void SetExitSequence(const char* bytes, std::size_t size) = 0;
    // Hands the terminal back as it was found: what is held back, the exit sequence after every
    // byte written, then its modes.
    virtual void Restore() = 0;
};

// The terminal the process runs on, made on the first call: each backend's ProcessTerminal.cpp
// defines it (a CTtyTerminal in tty/, a CBrowserTerminal in web/).
CTerminalIo& ProcessTerminal();
