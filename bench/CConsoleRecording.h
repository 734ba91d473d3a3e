#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One call the game made to the console, as the console functions received it.
struct CConsoleCall {
    enum class EKind { moveCursor, setAttribute, write, fillGlyph, fillAttribute };

    EKind kind;
    int x = 0;  // moveCursor and the fills: the cell
    int y = 0;
    std::uint16_t value = 0;  // setAttribute, fillAttribute: the attribute; fillGlyph: the glyph
    std::size_t count = 0;    // the fills: how many cells
    std::string text;         // write: the bytes of one _cprintf or printf
};

// The calls between two moments at which the console is shown on the terminal: a sleep, or a
// key read that has to wait.
using CConsoleFrame = std::vector<CConsoleCall>;

// Frames 1 to this one draw the court and settle; the rest are steady.
constexpr int settlingFrames = 5;

// Plays the real game in this process on the emulated console, its calls recorded as the
// console functions make them, over a terminal of the recorder's own: Space closes the
// introduction box, the cheat mode plays `frames` frames without keys, then Esc ends the game.
// Entry 0 holds the calls that draw the introduction box, entry n those up to the sleep of
// frame n, and the last entry those after the last sleep.
std::vector<CConsoleFrame> RecordGame(int frames);

class CScreenBuffer;

// Acts on a screen buffer as the game's console does for the call.
void ApplyCall(CScreenBuffer& screen, const CConsoleCall& call);
