#pragma once

#include <string>

// How a terminal shows what the presenter draws, beyond UTF-8 and erasing in the background
// colour: bright backgrounds, solid cells and the cursor's shape, as its type tells (terminfo).
struct CTerminalLooks {
    // SGR 100-107 give bright backgrounds: the type has 16 colours or more. Where they do not,
    // a blank on a bright background is the reverse video of a bright foreground.
    bool brightBackgrounds = true;
    // The terminal's own full block fills its cell, as the Linux console's fonts do: there a solid
    // cell is that glyph. Elsewhere a font's block may leave a gap at the cell's edge, so that a
    // solid cell is a space in its colour (a background).
    bool fillingBlocks = false;
    // Asks for the console's cursor, a steady underline; empty where the type tells no way (no
    // Ss), and the cursor's shape is left as it is.
    std::string underlineCursor;
    // Gives the terminal its own cursor shape back (Se, else DECSCUSR 0).
    std::string ownCursor;
};
