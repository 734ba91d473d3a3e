#pragma once

#include "CScreenBuffer.h"

#include <optional>

// What the console shows in place of the game while the terminal is smaller than the game: a
// short notice in the middle of what there is, naming the size the game needs and the size the
// terminal has ("The game needs 80x25; this terminal is 60x20."), in as many lines as the width
// takes. It does no I/O.
class CSizeNotice {
public:
    CSizeNotice(int neededColumns, int neededRows);

    // Whether a terminal of this size is smaller than the game; a size of 0 is not known, and is
    // taken for one that fits.
    bool TooSmall(int columns, int rows) const;
    // The notice on a screen of the terminal's size, made again only where the size changed; the
    // cursor behind its last character. A presentation takes its record of what was written.
    CScreenBuffer& For(int columns, int rows);

private:
    void Draw();

    int neededColumns;
    int neededRows;
    std::optional<CScreenBuffer> notice;
};
