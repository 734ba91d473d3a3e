#pragma once

#include "CVtScreen.h"

#include <string>
#include <vector>

// One presentation of the game as it reached the terminal: the bytes that came in one burst,
// with the game quiet (asleep or waiting for a key) before and after.
struct CTerminalFrame {
    double startMs = 0;    // when its first byte arrived, from the start of the process
    std::string bytes;     // without the requests below
    int requests = 0;      // cursor position requests among them, each answered as a terminal does
    long long writes = 0;  // the game's write() calls since the previous frame
    double cpuUs = 0;      // the game's CPU time since the previous frame
};

struct CTerminalRun {
    std::string failure;                 // empty when the game ran to its end
    double introMs = -1;                 // the introduction box complete on the terminal, from the start
    std::vector<CTerminalFrame> frames;  // 0: the introduction box; n: frame n
    double cpuMs = 0;                    // the whole run
    long maxRssKb = 0;
    int exitCode = -1;       // 128 + the signal where one ended it
    double escToEndMs = -1;  // from Esc to the game's end, when the terminal closed
};

// Starts `command` (the game, or a program that draws as it does) in an 80x25 pseudo-terminal
// with TERM=xterm-256color in the C.UTF-8 locale, waits until the terminal shows every cell that
// `intro` shows, closes the box with Space, lets `frames` frames pass without keys and,
// `escDelayMs` after the last of them, ends the game with Esc.
CTerminalRun RunInTerminal(const std::vector<std::string>& command, int frames, const CVtScreen& intro, double escDelayMs = 0);
