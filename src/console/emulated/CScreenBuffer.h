#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One cell of the console's screen: a code page 437 byte and the attribute it is shown in.
struct CCell {
    unsigned char glyph = ' ';
    bool written = false;  // false: the cell still shows what the terminal showed before
    std::uint16_t attribute = 0x07;

    bool operator==(const CCell&) const = default;
};

// The console's screen buffer: cells, a cursor and the attribute in force, as the console
// functions see them. Writes land at the cursor in the attribute in force and move the cursor.
class CScreenBuffer {
public:
    CScreenBuffer(int columns, int rows);

    int Width() const { return width; }
    int Height() const { return height; }
    int CursorX() const { return cursorX; }
    int CursorY() const { return cursorY; }
    std::uint16_t Attribute() const { return attribute; }
    const CCell& At(int x, int y) const { return cells[static_cast<std::size_t>(y * width + x)]; }

    // False, and the cursor stays, where the cell is outside the buffer.
    bool MoveCursor(int x, int y)
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return false;
        cursorX = x;
        cursorY = y;
        return true;
    }
    void SetAttribute(std::uint16_t value) { attribute = value; }

    // Writes text at the cursor: each byte a glyph, except that CR, LF, BS, TAB and BEL act as
    // a console's processed output does. Past the last column the cursor wraps to the next row,
    // and past the last row the buffer scrolls up (and every cell counts as written).
    void Write(const char* text, std::size_t size);

    // Fill `count` cells from (x, y) onwards, row after row, without moving the cursor; they
    // return how many cells were filled (none where the start is outside the buffer).
    std::size_t FillGlyph(unsigned char glyph, std::size_t count, int x, int y);
    std::size_t FillAttribute(std::uint16_t value, std::size_t count, int x, int y);

    // What has been written since the record was last taken, so that a presenter compares only
    // that: each row written to, from its first cell written to one past its last. A record is
    // known by its mark, which no other record of this buffer or any other shares.
    std::uint64_t TouchMark() const { return touchMark; }
    bool Touched() const { return touchedRows > 0; }
    // Calls `row(y, first, end)` for each row written to, top to bottom.
    template <typename Row>
    void ForEachTouched(Row row) const;
    // Starts a new record, empty, and returns its mark.
    std::uint64_t TakeTouched();

private:
    struct CTouchedSpan {
        int first;
        int end;  // first == end: not written to
    };

    void Wrote(int count);
    void Touch(int x, int y, std::size_t count);
    void TouchRow(int y, int first, int end);
    void NewLine();
    CCell& Cell(int x, int y) { return cells[static_cast<std::size_t>(y * width + x)]; }
    std::size_t CellsFrom(std::size_t count, int x, int y) const;

    int width;
    int height;
    int cursorX = 0;
    int cursorY = 0;
    std::uint16_t attribute = 0x07;
    std::vector<CCell> cells;
    std::vector<CTouchedSpan> touched;  // by row
    int touchedRows = 0;
    std::uint64_t touchMark;
};

template <typename Row>
void CScreenBuffer::ForEachTouched(Row row) const
{
    if (touchedRows == 0)
        return;
    for (int y = 0; y < height; ++y) {
        const CTouchedSpan& span = touched[static_cast<std::size_t>(y)];
        if (span.first < span.end)
            row(y, span.first, span.end);
    }
}
