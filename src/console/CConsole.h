#pragma once

// The drawing layer of the game: cursor placement, the text attribute in force, clearing the
// screen, and shapes made of console cells. It holds no data.
class CConsole {
public:
    // Low 16 bits of each reach the console.
    void GotoXY(int x, int y);
    void SetColor(unsigned short attr);
    // Blanks the whole screen buffer in the attribute in force; the cursor goes to (0, 0).
    void ClearScreen();
    // One solid cell in `attr`, which stays in force.
    void DrawCell(unsigned char x, unsigned char y, unsigned char attr);
    // Solid cells from (x0, y0) to (x1, y1), both ends included.
    void DrawLine(int x0, int y0, int x1, int y1, unsigned char attr);
    // Spaces over columns left to right - 1 and rows top to bottom - 1.
    void FillRect(unsigned char left, unsigned char top, unsigned char right, unsigned char bottom, unsigned char attr);
    // A double-line frame with corners at the four cells given, and the title over its top
    // edge, in the attribute in force; the cursor is left at (1, 24).
    void DrawBox(unsigned left, unsigned top, unsigned right, unsigned bottom, const char* title);

private:
    void DrawGlyph(unsigned x, unsigned y, unsigned char glyph);
};
