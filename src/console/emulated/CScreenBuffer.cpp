/*
 * Keeps the cells, cursor and attribute behind the console calls, with the cells in one array, row
 * after row. Text goes from Write through Put, which calls NewLine when a row is full; the two
 * fills go straight to the cells. Each of these paths marks the cells it touches as written, which
 * tells them from cells that still show what the terminal had before.
 */
#include "CScreenBuffer.h"

#include <algorithm>

namespace {
constexpr int tabWidth = 8;
}

CScreenBuffer::CScreenBuffer(int columns, int rows)
    : width(columns), height(rows), cells(static_cast<std::size_t>(columns * rows))
{
}

bool CScreenBuffer::MoveCursor(int x, int y)
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return false;
    cursorX = x;
    cursorY = y;
    return true;
}

void CScreenBuffer::Write(const char* text, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        switch (byte) {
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
            // Runs at least once, so a tab at column 8 goes on to 16; a wrap to column 0 ends it
            // too.
            do
                Put(' ');
            while (cursorX % tabWidth != 0);
            break;
        case '\a':
            break;
        default:
            Put(byte);
        }
    }
}

void CScreenBuffer::Put(unsigned char glyph)
{
    // The cursor is inside the buffer here and is brought back inside before returning, so a glyph
    // put in the bottom right cell scrolls at once.
    Cell(cursorX, cursorY) = CCell{glyph, true, attribute};
    if (++cursorX == width)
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
    auto first = cells.begin() + (y * width + x);
    for (auto cell = first; cell != first + static_cast<std::ptrdiff_t>(count); ++cell) {
        if (!cell->written)
            *cell = CCell{' ', true, value};  // the glyph the terminal showed is unknown
        cell->attribute = value;
    }
    return count;
}
