#pragma once

#include "CChildProcess.h"
#include "CPicture.h"
#include "CRecordedRun.h"
#include "CXDisplay.h"

#include <memory>
#include <string>
#include <vector>

// A terminal emulator as the tests start it: the programs it needs, its command line up to the
// option that takes the command (-e in each of them), and the border round its cells, in pixels.
struct CEmulatorKind {
    std::string name;
    std::vector<std::string> tools;
    std::vector<std::string> arguments;
    int border;
};
// The emulators whose pixels the tests judge, each at 80x25 cells in its own default font and
// colours but where a measurement needs otherwise: st, mlterm, xterm with DejaVu Sans Mono and
// rxvt-unicode.
extern const CEmulatorKind stKind;
extern const CEmulatorKind mltermKind;
extern const CEmulatorKind xtermKind;
extern const CEmulatorKind urxvtKind;

// A real terminal emulator's window on a private X server, running one command through
// record-run.sh in the run's directory, in C.UTF-8, its home that directory too, so that no
// configuration of the user's reaches it. Typed at with key presses through the X server, seen in
// screenshots of its window. Everything started ends with the object.
class CTerminalWindow {
public:
    CTerminalWindow(const CEmulatorKind& kind, const std::vector<std::string>& command);
    ~CTerminalWindow();
    CTerminalWindow(const CTerminalWindow&) = delete;
    CTerminalWindow& operator=(const CTerminalWindow&) = delete;

    void Key(const std::string& key) { display.Key(key); }
    CPicture Screenshot() const { return display.Screenshot(); }
    // Where its 80x25 cells lie in a screenshot; none where the picture is not of that size.
    std::optional<CCellGrid> Grid(const CPicture& picture) const { return GridOf(picture, border, 80, 25); }
    const CRecordedRun& Run() const { return run; }

private:
    void End();

    CRecordedRun run;
    CXDisplay display;
    std::unique_ptr<CChildProcess> terminal;
    int border;
};
