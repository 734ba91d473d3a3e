#pragma once

#include "CControlEncoder.h"
#include "CTerminalLooks.h"

#include <string>
#include <vector>

// What a terminal shows, as far as the bytes sent to it tell: each cell, the cursor, the colours
// in force and whether bold, underline and the like are known to be off, the cursor's shape; and
// the sequence that hands the terminal back below what it shows. Each control it is given is appended to the
// bytes to send, by the encoder, and applied to what it knows as the terminal applies it, so
// that what it knows is what those bytes make; nothing else changes a cell but a resize. It
// does no I/O.
class CTerminalScreen {
public:
    // What one cell shows, in ANSI colours; every blank cell is a space, whatever its foreground.
    struct CCell {
        unsigned char glyph = ' ';
        unsigned char foreground = 0;
        unsigned char background = 0;
        bool blank = false;
        bool known = false;  // false: whatever was there before the game
        bool operator==(const CCell&) const = default;
    };

    // A cursor shape's sequence longer than this is never sent: the exit sequence keeps room for
    // this much of it.
    static constexpr std::size_t mostCursorShapeBytes = 16;

    // `utf8`: the terminal shows UTF-8, otherwise ASCII. `backgroundErase`: it erases cells in
    // the background colour set; otherwise in its default colours, which need not be any of
    // ours. `looks`: its bright backgrounds, solid cells and cursor shapes.
    CTerminalScreen(bool utf8, bool backgroundErase, CTerminalLooks looks = {});

    const CControlEncoder& Encoder() const { return encoder; }
    bool Utf8() const { return encoder.Utf8(); }
    bool ErasesInBackground() const { return backgroundErase; }
    const CTerminalLooks& Looks() const { return looks; }
    // Whether ECH and ED give cells this background: the terminal erases in the background colour
    // set, and sets this one without reverse video, whose erased cells terminals disagree on.
    bool ErasesIn(int newBackground) const { return backgroundErase && !Reversed(-1, newBackground); }

    int Columns() const { return columns; }
    int Rows() const { return rows; }
    const CCell& At(int x, int y) const { return cells[static_cast<std::size_t>(y * columns + x)]; }
    // -1: unknown, as after another program had the terminal, and after the last column, where
    // terminals differ on where the cursor stays with auto-wrap off.
    int CursorX() const { return cursorX; }
    int CursorY() const { return cursorY; }
    // The colours a cell written now shows; -1: unknown, or the terminal's default.
    int Foreground() const { return reversed ? background : foreground; }
    int Background() const { return reversed ? foreground : background; }

    // The cells of a screen of this size, none of them known.
    void Resize(int newColumns, int newRows);
    // The cursor, its shape and the colours unknown, and the attributes as another program may
    // have left them.
    void Forget();

    // What SetColours sends for these ANSI colours; a foreground of -1 is any, for blanks.
    int ColoursCost(int newForeground, int newBackground) const { return Colours(newForeground, newBackground, nullptr); }

    // The controls, each appended to `bytes` and applied.
    // The SGR that sets the colours that differ, the first one also turning the attributes off.
    // A blank on a bright background, where the terminal has none, is set as the reverse video of
    // that colour as a foreground.
    void SetColours(int newForeground, int newBackground, std::string& bytes);
    void Position(int x, int y, std::string& bytes);
    // From the cursor's row to row y; the cursor's row has to be known.
    void Vertical(int y, std::string& bytes);
    void CarriageReturn(std::string& bytes);
    // From the cursor's column to column x; the cursor's column has to be known.
    void Horizontal(int x, std::string& bytes);
    // The glyph written at the cursor in the colours in force (a space: a blank); the cursor goes
    // on to the next column.
    void Put(unsigned char glyph, std::string& bytes);
    // ECH of `count` cells from the cursor.
    void Erase(int count, std::string& bytes);
    // ED: the whole screen erased.
    void Clear(std::string& bytes);
    // Asks for the console's underline cursor where the terminal tells how, unless it has been
    // asked for since what the terminal shows was last unknown.
    void ShapeCursor(std::string& bytes);

    // The bytes that hand the terminal back: colours reset, the terminal's own cursor shape once
    // the underline has been asked for, and the cursor at the start of the row below the last
    // one with anything on it, where what was there before the game counts as something, so that
    // what comes next does not cover the screen; made again only where one of those has changed.
    void UpdateExitSequence(int height);
    const std::string& ExitSequence() const { return exitSequence; }
    // True, once, after UpdateExitSequence has changed the exit sequence.
    bool TakeExitSequenceChange();

private:
    // Whether these colours are set in reverse video.
    bool Reversed(int newForeground, int newBackground) const
    {
        return newForeground < 0 && newBackground >= 8 && !looks.brightBackgrounds;
    }
    int Colours(int newForeground, int newBackground, std::string* bytes) const;
    void Set(int x, int y, const CCell& cell);
    static bool Drawn(const CCell& cell) { return !cell.known || !cell.blank || cell.background != 0; }
    CCell Erased() const;
    int RowBelowDrawing(int height) const;

    CControlEncoder encoder;
    bool backgroundErase;
    CTerminalLooks looks;
    int columns = 0;
    int rows = 0;
    std::vector<CCell> cells;
    std::vector<int> drawnInRow;  // the cells of each row with anything on them, as RowBelowDrawing counts
    int cursorX = -1;
    int cursorY = -1;
    // The colours the SGR set, and whether in reverse video: a cell written now shows them swapped.
    int foreground = -1;
    int background = -1;
    bool reversed = false;
    bool attributesReset = false;
    bool cursorShaped = false;      // the underline asked for since the terminal was last unknown
    bool cursorShapeAsked = false;  // and ever
    int exitRow = -1;               // what the exit sequence was made for
    int exitHeight = -1;
    bool exitCursorShape = false;
    std::string exitSequence;
    bool exitSequenceChanged = false;
};

// Only the colours that differ from those in force are set; the first SGR also turns off
// whatever bold or underline the terminal had on, which sets the colours to the default. In
// reverse video the SGR's foreground is the background shown, and the blank's foreground, any,
// leaves the SGR's background as it is. Here, in the header, so that weighing the colours of each
// piece compiles down to the comparisons.
inline int CTerminalScreen::Colours(int newForeground, int newBackground, std::string* bytes) const
{
    const bool reset = !attributesReset;
    const bool reverse = Reversed(newForeground, newBackground);
    const int setsForeground = reverse ? newBackground : newForeground;
    const int setsBackground = reverse ? -1 : newBackground;
    const bool setForeground = setsForeground >= 0 && (reset || foreground != setsForeground);
    const bool setBackground = setsBackground >= 0 && (reset || background != setsBackground);
    using EReverse = CControlEncoder::EReverse;
    const EReverse setReverse = reverse == (reversed && !reset) ? EReverse::unchanged : reverse ? EReverse::on : EReverse::off;
    return CControlEncoder::Colours(reset, setForeground ? setsForeground : CControlEncoder::unchanged,
                                    setBackground ? setsBackground : CControlEncoder::unchanged, bytes, setReverse);
}
