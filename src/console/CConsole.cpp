/*
 * Draws lines, filled areas and frames cell by cell, each time by moving the console cursor and
 * printing one character there. The cursor position and the text attribute live in the console,
 * not in the object, so each call starts from what the last one left. Lines and fills set their
 * own attribute, which stays in force afterwards; DrawBox sets none, so its caller picks the
 * colour with SetColor first.
 */
#include "CConsole.h"

#include "Platform.h"

namespace {

constexpr unsigned char solidGlyph = 0xDB;
constexpr unsigned char topLeftGlyph = 0xC9;
constexpr unsigned char topRightGlyph = 0xBB;
constexpr unsigned char bottomLeftGlyph = 0xC8;
constexpr unsigned char bottomRightGlyph = 0xBC;
constexpr unsigned char horizontalGlyph = 0xCD;
constexpr unsigned char verticalGlyph = 0xBA;

}  // namespace

void CConsole::GotoXY(int x, int y)
{
    const COORD position{static_cast<SHORT>(x), static_cast<SHORT>(y)};
    SetConsoleCursorPosition(GetStdHandle(STD_OUTPUT_HANDLE), position);
}

void CConsole::SetColor(unsigned short attr)
{
    SetConsoleTextAttribute(GetStdHandle(STD_OUTPUT_HANDLE), attr);
}

void CConsole::ClearScreen()
{
    HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(console, &info);
    // Both fills run on from row to row, so one run of width times height cells from the origin
    // covers the buffer.
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    const COORD origin{0, 0};
    DWORD written = 0;
    FillConsoleOutputCharacterA(console, ' ', cells, origin, &written);
    GetConsoleScreenBufferInfo(console, &info);
    // The character fill leaves each cell's old attribute in place; this second pass recolours
    // them.
    FillConsoleOutputAttribute(console, info.wAttributes, cells, origin, &written);
    SetConsoleCursorPosition(console, origin);
}

void CConsole::DrawCell(unsigned char x, unsigned char y, unsigned char attr)
{
    SetColor(attr);
    GotoXY(x, y);
    _cprintf("%c", solidGlyph);
}

// Bresenham's line on doubled differences: the error term stays an integer.
void CConsole::DrawLine(int x0, int y0, int x1, int y1, unsigned char attr)
{
    int dy = y1 - y0;
    int dx = x1 - x0;
    int sy = 1;
    int sx = 1;
    if (dy < 0) {
        sy = -1;
        dy = -dy;
    }
    if (dx < 0) {
        sx = -1;
        dx = -dx;
    }
    dy *= 2;
    dx *= 2;
    DrawCell(static_cast<unsigned char>(x0), static_cast<unsigned char>(y0), attr);
    // The longer axis moves one cell per pass, so the line has no gaps. Equal differences take the
    // second branch, where a single point ends after the cell already drawn.
    if (dx > dy) {
        // From (0, 0) to (4, 2), dx is 8, dy is 4 and e starts at 0, giving (1, 1), (2, 1), (3,
        // 2), (4, 2).
        int e = dy - (dx >> 1);
        while (x0 != x1) {
            if (e >= 0) {
                y0 += sy;
                e -= dx;
            }
            x0 += sx;
            e += dy;
            DrawCell(static_cast<unsigned char>(x0), static_cast<unsigned char>(y0), attr);
        }
    } else {
        int e = dx - (dy >> 1);
        while (y0 != y1) {
            if (e >= 0) {
                x0 += sx;
                e -= dy;
            }
            y0 += sy;
            e += dx;
            DrawCell(static_cast<unsigned char>(x0), static_cast<unsigned char>(y0), attr);
        }
    }
}

void CConsole::FillRect(unsigned char left, unsigned char top, unsigned char right, unsigned char bottom, unsigned char attr)
{
    // A space shows only the background part of the attribute. It is set even when the rectangle
    // is empty.
    SetColor(attr);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            GotoXY(x, y);
            _cprintf(" ");
        }
}

void CConsole::DrawBox(unsigned left, unsigned top, unsigned right, unsigned bottom, const char* title)
{
    DrawGlyph(left, top, topLeftGlyph);
    DrawGlyph(right, top, topRightGlyph);
    DrawGlyph(left, bottom, bottomLeftGlyph);
    DrawGlyph(right, bottom, bottomRightGlyph);
    for (unsigned x = left + 1; x < right; ++x) {
        DrawGlyph(x, top, horizontalGlyph);
        DrawGlyph(x, bottom, horizontalGlyph);
    }
    for (unsigned y = top + 1; y < bottom; ++y) {
        DrawGlyph(left, y, verticalGlyph);
        DrawGlyph(right, y, verticalGlyph);
    }
    // The title starts an eighth of the width in, less one column: for left 10 and right 50, at
    // column 14. It comes after the edges, which would otherwise overwrite it.
    GotoXY(static_cast<int>(left + ((right - left) >> 3) - 1), static_cast<int>(top));
    _cprintf("%s", title);
    GotoXY(1, 24);
}

void CConsole::DrawGlyph(unsigned x, unsigned y, unsigned char glyph)
{
    GotoXY(static_cast<int>(x), static_cast<int>(y));
    _cprintf("%c", glyph);
}
