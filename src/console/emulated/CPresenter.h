#pragma once

#include "CScreenBuffer.h"
#include "CTerminalScreen.h"

#include <cstdint>
#include <string>
#include <vector>

// Brings a terminal's screen to the state of a screen buffer in as few bytes as it can: only
// cells that changed since the terminal last showed them, drawn first in the colours already
// set and each next from where the cursor is, by the shortest cursor moves, with blank cells
// in their cheapest form, and solid cells as spaces in their colour where the terminal's own
// block glyph may not fill the cell. It plans: which cells changed, the pieces they are drawn in, their
// order and the moves between them, against what the terminal shows (CTerminalScreen), which
// sends each control it chose; what each control costs, the encoder tells (CControlEncoder).
// It does no I/O: it returns the bytes to write.
class CPresenter {
public:
    // `utf8`: the terminal shows UTF-8; otherwise glyphs are drawn as ASCII look-alikes.
    // `backgroundErase`: the terminal erases cells in the background colour set, so that blank
    // runs and a clear screen cost a control each; otherwise blanks are written as spaces.
    // `looks`: how the terminal shows bright backgrounds, solid cells and its cursor.
    CPresenter(bool utf8, int columns, int rows, bool backgroundErase = true, CTerminalLooks looks = {});

    // After a resize, or a resume, what the terminal shows is unknown: the next presentation
    // clears it and draws every cell again.
    void Resize(int columns, int rows);

    // The bytes that bring the terminal to the buffer's state, for the cells that fit on
    // both; the terminal's cursor is left at the buffer's cursor. It takes the buffer's record of
    // what has been written (CScreenBuffer::TakeTouched): the next presentation compares only
    // what is written after it, unless another took the record meanwhile.
    const std::string& Present(CScreenBuffer& buffer);
    // Whether a presentation would send nothing: nothing written since the last one, the cursor
    // where the buffer's is and no repaint due.
    bool UpToDate(const CScreenBuffer& buffer) const;
    // Whether the last presentation cleared the terminal and drew every cell again.
    bool Repainted() const { return repainted; }

    // The bytes that hand the terminal back: colours reset, the terminal's own cursor shape where
    // the underline was asked for, and the cursor at the start of the row below the last one
    // drawn, so that what comes next does not cover the screen.
    const std::string& ExitSequence() const { return screen.ExitSequence(); }
    // The longest of them: the colours reset, the longest cursor shape sent, the cursor on the
    // last row of the tallest terminal there can be (its row the largest int) and a line feed. A
    // terminal keeps room for this much, so that it never cuts one short.
    static constexpr std::size_t longestExitSequence =
        sizeof "\x1b[0m" - 1 + CTerminalScreen::mostCursorShapeBytes + sizeof "\x1b[2147483647H" - 1 + 1;
    // True, once, after a presentation has changed the exit sequence.
    bool TakeExitSequenceChange() { return screen.TakeExitSequenceChange(); }

private:
    using CShown = CTerminalScreen::CCell;

    // A run of a row's cells that may have changed since the row was last presented; the cells
    // around it have not.
    struct CChangedSpan {
        int y;
        int first;
        int end;  // one past its last cell
    };

    // Changed cells next to each other in a row, drawn in one go in one set of colours, or a run
    // of blanks erased by one ECH.
    struct CPiece {
        int x;
        int y;
        int end;         // one past its last cell
        int foreground;  // ANSI colours; -1: blanks only, which any foreground draws
        int background;
        int spaces;  // erase: what writing its changed cells as spaces costs instead
        bool erase;  // the ECH may span blank cells that stay
        bool drawn;
    };

    enum class EMove { absolute, fromCursor, fromLineStart };

    CShown Shown(const CCell& cell) const;
    int Columns() const { return screen.Columns(); }
    int Rows() const { return screen.Rows(); }
    void Fit(const CScreenBuffer& buffer);
    void FindChanges(const CScreenBuffer& buffer);
    void FindChangedSpan(const CScreenBuffer& buffer, int y, int first, int end);
    int BlankBackgroundOfMost(const CScreenBuffer& buffer, bool changedOnly) const;
    void Clear(int background);
    void CollectPieces(const CScreenBuffer& buffer, const CChangedSpan& span);
    int EraseEnd(const CScreenBuffer& buffer, int x, const CChangedSpan& span, int background, int& spaces) const;
    CPiece& NextPiece();
    void DrawPiece(const CScreenBuffer& buffer, const CPiece& piece);
    int NextMoveCost(const CScreenBuffer& buffer, const CPiece& drawing, int x) const;
    int MoveCost(int fromX, int fromY, int x, int y, EMove* form = nullptr) const;
    int HorizontalCost(int from, int x, int y, bool* rewrite = nullptr) const;
    void MoveTo(int x, int y);
    void UpdateExitSequence();

    int terminalColumns;
    int terminalRows;
    CTerminalScreen screen;             // the cells of the buffer that fit on the terminal, as the terminal shows them
    std::vector<CCell> presented;       // the buffer as last presented, to skip unchanged cells
    std::uint64_t touchMark = 0;        // of the buffer's record begun at the last presentation; 0: none to go by
    std::vector<CChangedSpan> changes;  // this presentation's, and its pieces
    std::vector<CPiece> pieces;
    bool repaint = false;
    bool repainted = false;
    std::string out;
};
