#pragma once

#include "CScreenBuffer.h"

#include <string>
#include <vector>

// Brings a terminal's screen to the state of a screen buffer in as few bytes as it can: only
// cells that changed since the terminal last showed them, drawn first in the colours already
// set and each next from where the cursor is, by the shortest cursor moves, with blank cells
// in their cheapest form. It does no I/O: it returns the bytes to write.
class CPresenter {
public:
    // `utf8`: the terminal shows UTF-8; otherwise glyphs are drawn as ASCII look-alikes.
    // `backgroundErase`: the terminal erases cells in the background colour set, so that blank
    // runs and a clear screen cost a control each; otherwise blanks are written as spaces.
    CPresenter(bool utf8, int columns, int rows, bool backgroundErase = true);

    // After a resize, or a resume, what the terminal shows is unknown: the next presentation
    // clears it and draws every cell again.
    void Resize(int columns, int rows);

    // The bytes that bring the terminal to the buffer's state, for the cells that fit on
    // both; the terminal's cursor is left at the buffer's cursor.
    const std::string& Present(const CScreenBuffer& buffer);

    // The bytes that hand the terminal back: colours reset and the cursor at the start of the
    // row below the last one drawn, so that what comes next does not cover the screen.
    const std::string& ExitSequence() const { return exitSequence; }
    // The longest of them: the colours reset, the cursor on the last row of the tallest terminal
    // there can be (its row the largest int) and a line feed. A terminal keeps room for this much,
    // so that it never cuts one short.
    static constexpr std::size_t longestExitSequence = sizeof "\x1b[0m" - 1 + sizeof "\x1b[2147483647H" - 1 + 1;
    // True, once, after a presentation has changed the exit sequence.
    bool TakeExitSequenceChange();

private:
    // What one terminal cell shows; every blank cell is a space, whatever its foreground.
    struct CShown {
        unsigned char glyph = ' ';
        unsigned char foreground = 0;
        unsigned char background = 0;
        bool blank = false;
        bool known = false;  // false: whatever was there before the game
        bool operator==(const CShown&) const = default;
    };

    // Changed cells next to each other in a row, drawn in one go in one set of colours, or a run
    // of blanks erased by one ECH.
    struct CPiece {
        int x;
        int y;
        int end;         // one past its last cell
        int foreground;  // -1: blanks only, which any foreground draws
        int background;
        int spaces;  // erase: what writing its changed cells as spaces costs instead
        bool erase;  // the ECH may span blank cells that stay
        bool drawn;
    };

    enum class EMove { absolute, fromCursor, fromLineStart };

    struct CColourChange {
        bool reset;
        bool foreground;
        bool background;
    };

    CShown Shown(const CCell& cell) const;
    CShown& ScreenAt(int x, int y) { return screen[static_cast<std::size_t>(y * columns + x)]; }
    const CShown& ScreenAt(int x, int y) const { return screen[static_cast<std::size_t>(y * columns + x)]; }
    void Fit(const CScreenBuffer& buffer);
    void FindChangedRows(const CScreenBuffer& buffer);
    int BlankBackgroundOfMost(const CScreenBuffer& buffer, bool changedOnly) const;
    void Clear(int background);
    void CollectPieces(const CScreenBuffer& buffer, int y);
    int EraseEnd(const CScreenBuffer& buffer, int x, int y, int background, int& spaces) const;
    CPiece& NextPiece();
    void DrawPiece(const CScreenBuffer& buffer, const CPiece& piece);
    int NextMoveCost(const CScreenBuffer& buffer, const CPiece& drawing, int x) const;
    int MoveCost(int fromX, int fromY, int x, int y, EMove* form = nullptr) const;
    int HorizontalCost(int from, int x, int y, bool* rewrite = nullptr) const;
    void MoveTo(int x, int y);
    CColourChange ColourChange(int foreground, int background) const;
    int ColourCost(int foreground, int background) const;
    void SetColours(int foreground, int background);
    void AppendGlyph(std::string& bytes, unsigned char glyph) const;
    void UpdateExitSequence();
    int RowBelowDrawing(int height) const;

    bool utf8;
    bool backgroundErase;
    int terminalColumns;
    int terminalRows;
    int columns = 0;  // the part of the buffer that fits on the terminal
    int rows = 0;
    std::vector<CShown> screen;    // what the terminal shows
    std::vector<CCell> presented;  // the buffer as last presented, to skip unchanged rows
    std::vector<int> changedRows;  // this presentation's, and its pieces
    std::vector<CPiece> pieces;
    unsigned char glyphBytes[256];  // what drawing each glyph costs
    bool repaint = false;
    int cursorX = -1;  // -1: unknown
    int cursorY = -1;
    int terminalForeground = -1;  // the colours in force on the terminal; -1: unknown
    int terminalBackground = -1;
    bool attributesReset = false;  // bold, underline and the like are known to be off
    std::string out;
    int exitRow = -1;  // what the exit sequence was made for
    int exitHeight = -1;
    std::string exitSequence;
    bool exitSequenceChanged = false;
};
