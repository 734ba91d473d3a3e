#pragma once

// Whether the terminal type (the value of TERM) erases in the current background colour, as
// its terminfo entry says (the capability bce): only there does a cell that is erased take the
// background colour set before; elsewhere it takes the terminal's default colours. False where
// no entry is found.
bool TerminalErasesInBackground(const char* terminalType);
