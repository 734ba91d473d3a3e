#pragma once

#include "console/emulated/CTerminalLooks.h"

#include <optional>
#include <string>

// What the console takes from a terminal type's compiled terminfo entry, read without the
// terminfo library.
struct CTerminfoEntry {
    bool backgroundErase = false;  // bce
    int colours = -1;              // colors; -1 where the entry has none
    std::string cursorShape;       // Ss, an extended capability, as it stands, with its parameter
    std::string cursorShapeReset;  // Se, likewise
};

// The entry of the terminal type (the value of TERM), from the first directory that files one,
// as the terminfo library looks for it; none where no entry is found.
std::optional<CTerminfoEntry> ReadTerminfo(const char* terminalType);

// Whether the terminal type erases in the current background colour, as its terminfo entry says
// (the capability bce): only there does a cell that is erased take the background colour set
// before; elsewhere it takes the terminal's default colours. False where no entry is found.
bool TerminalErasesInBackground(const char* terminalType);

// Whether the process's terminal does: as its type's terminfo entry says, except in tmux, which
// erases in the background colour although the types it sets (screen, tmux-256color) do not say
// so.
bool ProcessTerminalErasesInBackground();

// How a terminal of the type shows what the console draws: bright backgrounds where its entry
// has 16 colours or more; its own full block filling the cell on the Linux console (the types
// named linux and linux-something); the underline cursor asked for by its Ss with 4 (a steady
// underline) and its own shape given back by its Se, else by DECSCUSR 0, where it has Ss in a form
// of text, %p1 and %d. Where no entry is found: no bright backgrounds, the cursor left alone.
CTerminalLooks TerminalLooks(const char* terminalType);
