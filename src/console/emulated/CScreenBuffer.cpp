#include "CScreenBuffer.h"

#include <algorithm>

namespace {

constexpr int tabWidth = 8;

// CR, LF, BS, TAB and BEL act as a console's processed output does; every other byte is a glyph.
constexpr bool Acts(unsigned char byte)
{
    constexpr unsigned actingBytes = 1u << '\a' | 1u << '\b' | 1u << '\t' | 1u << '\n' | 1u << '\r';
    return byte <= '\r' && (actingBytes >> byte & 1u) != 0;
}

// The marks of the records of touched cells, one for every record started in the process.
std::uint64_t NewTouchMark()
{
    static std::uint64_t last = 0;
    return ++last;
}

}  // namespace

CScreenBuffer::CScreenBuffer(int columns, int rows)
    : width(columns),
      height(rows),
      cells(static_cast<std::size_t>(columns * rows)),
      touched(static_cast<std::size_t>(rows), CTouchedSpan{0, 0}),
      touchMark(NewTouchMark())
{
}

std::uint64_t CScreenBuffer::TakeTouched()
{
    if (touchedRows > 0)
        std::fill(touched.begin(), touched.end(), CTouchedSpan{0, 0});
    touchedRows = 0;
    touchMark = NewTouchMark();
    return touchMark;
}

// `count` cells from (x, y) on, row after row, all inside the buffer.
void CScreenBuffer::Touch(int x, int y, std::size_t count)
{
    for (; count > 0; x = 0, ++y) {
        const int end = static_cast<int>(std::min(static_cast<std::size_t>(width), static_cast<std::size_t>(x) + count));
        TouchRow(y, x, end);
        count -= static_cast<std::size_t>(end - x);
    }
}

void CScreenBuffer::TouchRow(int y, int first, int end)
{
    CTouchedSpan& span = touched[static_cast<std::size_t>(y)];
    if (span.first == span.end) {
        span = {first, end};
        ++touchedRows;
    } else {
        span = {std::min(span.first, first), std::max(span.end, end)};
    }
}

void CScreenBuffer::Write(const char* text, std::size_t size)
{
    const char* const end = text + size;
    while (text != end) {
        // The glyphs up to the next byte that acts or the row's end go in one run.
        const char* const run = text;
        const char* const runEnd =
            text + std::min(static_cast<std::size_t>(end - text), static_cast<std::size_t>(width - cursorX));
        CCell* cell = &Cell(cursorX, cursorY);
        CCell written{' ', true, attribute};
        for (; text != runEnd && !Acts(static_cast<unsigned char>(*text)); ++text) {
            written.glyph = static_cast<unsigned char>(*text);
            *cell++ = written;
        }
        if (text != run) {
            Wrote(static_cast<int>(text - run));
            continue;
        }
        switch (*text++) {
        case '\r':
            cursorX = 0;
            break;
        case '\n':
            NewLine();
            break;
        case '\b':
            cursorX = std::max(cursorX - 1, 0);
            break;
        case '\t':
            do {
                Cell(cursorX, cursorY) = CCell{' ', true, attribute};
                Wrote(1);
            } while (cursorX % tabWidth != 0);
            break;
        default:  // BEL
            break;
        }
    }
}

// The `count` cells from the cursor on, all in its row, have been written: they are touched, and
// the cursor goes past them.
void CScreenBuffer::Wrote(int count)
{
    TouchRow(cursorY, cursorX, cursorX + count);
    cursorX += count;
    if (cursorX == width)
        NewLine();
}

void CScreenBuffer::NewLine()
{
    cursorX = 0;
    if (++cursorY < height)
        return;
    cursorY = height - 1;
    std::copy(cells.begin() + width, cells.end(), cells.begin());
    std::fill(cells.end() - width, cells.end(), CCell{' ', true, attribute});
    // What the terminal showed before cannot move with the rows: from now on every cell holds
    // what the buffer says.
    for (CCell& cell : cells)
        cell.written = true;
    Touch(0, 0, cells.size());
}

std::size_t CScreenBuffer::CellsFrom(std::size_t count, int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    // On an 80 by 25 buffer a start at (70, 24) leaves 2000 - 1990 = 10 cells, however many are
    // asked for.
    return std::min(count, static_cast<std::size_t>(width * height - (y * width + x)));
}

std::size_t CScreenBuffer::FillGlyph(unsigned char glyph, std::size_t count, int x, int y)
{
    count = CellsFrom(count, x, y);
    Touch(x, y, count);
    auto first = cells.begin() + (y * width + x);
    for (auto cell = first; cell != first + static_cast<std::ptrdiff_t>(count); ++cell) {
        cell->glyph = glyph;
        cell->written = true;
    }
    return count;
}

std::size_t CScreenBuffer::FillAttribute(std::uint16_t value, std::size_t count, int x, int y)
{
    count = CellsFrom(count, x, y);
    Touch(x, y, count);
    auto first = cells.begin() + (y * width + x);
    for (auto cell = first; cell != first + static_cast<std::ptrdiff_t>(count); ++cell) {
        if (!cell->written)
            *cell = CCell{' ', true, value};  // the glyph the terminal showed is unknown
        cell->attribute = value;
    }
    return count;
}
