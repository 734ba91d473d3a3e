#pragma once

#include "CRecordedRun.h"
#include "CVtScreen.h"
#include "PollUntil.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// Where the test programs are: the game and the key probe.
extern const char* const paddleBinary;
extern const char* const keyProbeBinary;

// The command that runs a program in application cursor and keypad mode (what `tput smkx`
// sets): the game itself leaves the mode as the terminal has it.
std::vector<std::string> InApplicationMode(const std::vector<std::string>& command);

// A real terminal emulator running one command through record-run.sh: typed at with key
// presses that the emulator turns into bytes itself, read back from the emulator's own screen.
class CEmulator {
public:
    virtual ~CEmulator() = default;

    // One key press, by its X key name: "Up", "F1", "Escape", "Tab", "space", "shift+Up",
    // "ctrl+Up", "alt+Up", "ctrl+c".
    virtual void Key(const std::string& key) = 0;
    // The screen as the emulator shows it now.
    virtual CVtScreen Screen() = 0;
    virtual const CRecordedRun& Run() const = 0;

    // Reads the screen until the condition holds or the timeout passes; returns the last
    // screen read, for the test to judge.
    CVtScreen WaitFor(const std::function<bool(const CVtScreen&)>& condition,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        CVtScreen screen(0, 0);
        PollUntil(
            [&] {
                screen = Screen();
                return condition(screen);
            },
            timeout);
        return screen;
    }
};
