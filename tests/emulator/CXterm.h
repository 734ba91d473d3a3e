#pragma once

#include "CEmulator.h"
#include "CTerminalWindow.h"

#include <string>
#include <vector>

// A real xterm of 80x25 cells (xtermKind) on a private X server, running one command through
// record-run.sh. Keys are typed through the X server as real key presses (XTEST), so xterm
// itself makes the bytes the command reads; the screen is read back from xterm's own buffer
// with its colours. The window stays once the command has ended, so that its last screen can
// still be read. Everything started ends with the object.
class CXterm final : public CEmulator {
public:
    explicit CXterm(const std::vector<std::string>& command);

    void Key(const std::string& key) override { window.Key(key); }
    CVtScreen Screen() override;
    const CRecordedRun& Run() const override { return window.Run(); }

private:
    CTerminalWindow window;
};
