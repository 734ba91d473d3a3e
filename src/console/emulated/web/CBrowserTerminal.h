#pragma once

#include "console/emulated/CTerminalIo.h"

#include <string>

// The terminal of the web page the game runs in: an xterm.js terminal that the page's script
// (paddle-page.mjs) hands to the module, reached through the functions of Page.h. The
// presenter's bytes go to it as they are, and the bytes it gives for each key are read as a
// terminal's, so that the key decoder sees what a terminal sends. Each read is one piece the page
// was given (a key, a paste, a touch key), so that the keys of the touch screen, each a press of
// its own, are never taken for a key held down. A wait yields to the browser (the module is built
// with Asyncify): the page goes on drawing and taking keys while the game sleeps or waits for a
// key. The page never loses what it shows, has no signals, and its input never ends. As on a
// POSIX terminal, auto-wrap is off while the game runs. xterm.js shows UTF-8, and the locale
// Emscripten names in LANG is a UTF-8 one.
class CBrowserTerminal final : public CTerminalIo {
public:
    CBrowserTerminal();

    // Next to the module, not at the far end of a link; xterm.js erases in the background colour
    // in force; standard output goes into the console.
    CTerminalTraits Traits() override { return {}; }
    int Read(unsigned char* bytes, int size, int timeoutMs) override;
    bool ReadMayRepeat() override { return mayRepeat; }
    void Write(const char* bytes, std::size_t size) override;
    long long Now() override;
    int Sleep(int milliseconds) override;
    int Columns() override;
    int Rows() override;
    bool TakeRepaint() override { return false; }
    void SetSignalKeys(bool) override {}
    void SetExitSequence(const char* bytes, std::size_t size) override { exitSequence.assign(bytes, size); }
    void Restore() override;

private:
    std::string exitSequence;
    bool mayRepeat = true;
};
