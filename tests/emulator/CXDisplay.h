#pragma once

#include "CChildProcess.h"
#include "CPicture.h"

#include <memory>
#include <string>
#include <vector>

// A private X server (Xvfb, 1024x768 in 24-bit colour) and the clients the tests drive it with:
// the one way the tests start an X server, start a program's window on it, type into that
// window and take its picture. Keys go through the server as real key presses (XTEST, by
// xdotool), so the program makes of them what it makes of a keyboard's; pictures come from the
// server's own pixels (ImageMagick's import). Everything started ends with the object.
class CXDisplay {
public:
    // The server's log goes to `directory`.
    explicit CXDisplay(const std::string& directory);
    ~CXDisplay();
    CXDisplay(const CXDisplay&) = delete;
    CXDisplay& operator=(const CXDisplay&) = delete;

    // Starts a program on this display, its output appended to `log`, and waits for its window;
    // a program that dies before its window appears is started again, twice at most. The window
    // gets the focus, once: with no window manager keys go to the window under the pointer
    // unless one has it, and focusing it later would send the program focus events. Throws
    // where no window appears.
    std::unique_ptr<CChildProcess> StartWindow(const std::vector<std::string>& command, const std::string& log,
                                               CChildProcess::COptions options);
    // The window of the program StartWindow started, as xdotool names it.
    const std::string& Window() const { return window; }
    // One key press, by its X key name ("Up", "F1", "space", "shift+Up", "ctrl+c"), to the
    // window that has the focus.
    void Key(const std::string& key) const;
    // The window's picture as the server shows it; empty where it cannot be taken.
    CPicture Screenshot() const;

private:
    std::string Xdotool(const std::string& arguments) const;

    std::unique_ptr<CChildProcess> server;
    std::string display;
    std::string window;
};
