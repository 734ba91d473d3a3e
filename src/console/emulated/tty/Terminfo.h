#pragma once

// Whether the terminal type (the value of TERM) erases in the current background colour, as
// its terminfo entry says (the capability bce): only there does a cell that is erased take the
// background colour set before; elsewhere it takes the terminal's default colours. False where
// no entry is found.
bool TerminalErasesInBackground(const char* terminalType);

// Whether the process's terminal does: as its type's terminfo entry says, except in tmux, which
// erases in the background colour although the types it sets (screen, tmux-256color) do not say
// so.
bool ProcessTerminalErasesInBackground();
