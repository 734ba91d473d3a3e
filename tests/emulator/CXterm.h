#pragma once

#include "CChildProcess.h"
#include "CEmulator.h"

#include <memory>
#include <string>
#include <vector>

// A real xterm of 80x25 cells on a private X server (Xvfb), running one command through
// record-run.sh. Keys are typed through the X server as real key presses (XTEST), so xterm
// itself makes the bytes the command reads; the screen is read back from xterm's own buffer
// with its colours. Everything started ends with the object.
class CXterm final : public CEmulator {
public:
    explicit CXterm(const std::vector<std::string>& command);
    ~CXterm() override;
    CXterm(const CXterm&) = delete;
    CXterm& operator=(const CXterm&) = delete;

    void Key(const std::string& key) override;
    CVtScreen Screen() override;
    const CRecordedRun& Run() const override { return run; }

private:
    void StartServer();
    // Leaves `window` empty where xterm died before its window appeared.
    void StartTerminal(const std::vector<std::string>& command);
    void End();
    std::string Xdotool(const std::string& arguments) const;

    CRecordedRun run;
    std::unique_ptr<CChildProcess> server;
    std::unique_ptr<CChildProcess> terminal;
    std::string display;
    std::string window;
};
