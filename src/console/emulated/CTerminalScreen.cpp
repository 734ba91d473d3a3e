#include "CTerminalScreen.h"

#include <algorithm>
#include <utility>

// A cursor shape longer than the exit sequence keeps room for is left alone, the request with it.
CTerminalScreen::CTerminalScreen(bool utf8, bool erasesInBackground, CTerminalLooks terminalLooks)
    : encoder(utf8), backgroundErase(erasesInBackground), looks(std::move(terminalLooks))
{
    if (looks.underlineCursor.size() > mostCursorShapeBytes || looks.ownCursor.size() > mostCursorShapeBytes)
        looks.underlineCursor.clear();
}

void CTerminalScreen::Resize(int newColumns, int newRows)
{
    columns = newColumns;
    rows = newRows;
    cells.assign(static_cast<std::size_t>(columns * rows), CCell{});
    drawnInRow.assign(static_cast<std::size_t>(rows), columns);
}

// Every change of a cell goes through here, so that each row's count of cells with anything on
// them stays true.
void CTerminalScreen::Set(int x, int y, const CCell& cell)
{
    CCell& shown = cells[static_cast<std::size_t>(y * columns + x)];
    drawnInRow[static_cast<std::size_t>(y)] += static_cast<int>(Drawn(cell)) - static_cast<int>(Drawn(shown));
    shown = cell;
}

void CTerminalScreen::Forget()
{
    cursorX = cursorY = -1;
    foreground = background = -1;
    reversed = false;
    attributesReset = false;
    cursorShaped = false;
}

void CTerminalScreen::SetColours(int newForeground, int newBackground, std::string& bytes)
{
    if (Colours(newForeground, newBackground, &bytes) == 0)
        return;
    if (!attributesReset)
        foreground = background = -1;  // the default until set
    attributesReset = true;
    reversed = Reversed(newForeground, newBackground);
    const int setsForeground = reversed ? newBackground : newForeground;
    if (setsForeground >= 0)
        foreground = setsForeground;
    if (!reversed)
        background = newBackground;
}

void CTerminalScreen::Position(int x, int y, std::string& bytes)
{
    CControlEncoder::Position(x, y, &bytes);
    cursorX = x;
    cursorY = y;
}

void CTerminalScreen::Vertical(int y, std::string& bytes)
{
    CControlEncoder::Vertical(cursorY, y, &bytes);
    cursorY = y;
}

void CTerminalScreen::CarriageReturn(std::string& bytes)
{
    CControlEncoder::CarriageReturn(&bytes);
    cursorX = 0;
}

void CTerminalScreen::Horizontal(int x, std::string& bytes)
{
    CControlEncoder::Horizontal(cursorX, x, &bytes);
    cursorX = x;
}

void CTerminalScreen::Put(unsigned char glyph, std::string& bytes)
{
    encoder.Glyph(glyph, &bytes);
    const bool blank = glyph == ' ';
    // Written in colours not known, the cell is not known either.
    const bool known = Background() >= 0 && (blank || Foreground() >= 0);
    Set(cursorX, cursorY,
        {glyph, static_cast<unsigned char>(blank || !known ? 0 : Foreground()),
         static_cast<unsigned char>(known ? Background() : 0), blank, known});
    cursorX = cursorX + 1 < columns ? cursorX + 1 : -1;
}

// What an erased cell shows: a blank in the background in force, or, where the terminal erases in
// its default colours or in reverse video, nothing known.
CTerminalScreen::CCell CTerminalScreen::Erased() const
{
    if (!backgroundErase || reversed || background < 0)
        return CCell{};
    return {' ', 0, static_cast<unsigned char>(background), true, true};
}

void CTerminalScreen::Erase(int count, std::string& bytes)
{
    CControlEncoder::Erase(count, &bytes);
    const CCell erased = Erased();
    CCell* const first = &cells[static_cast<std::size_t>(cursorY * columns + cursorX)];
    CCell* const end = first + std::min(count, columns - cursorX);
    const auto wasDrawn = std::count_if(first, end, Drawn);
    std::fill(first, end, erased);
    drawnInRow[static_cast<std::size_t>(cursorY)] += static_cast<int>((Drawn(erased) ? end - first : 0) - wasDrawn);
}

void CTerminalScreen::Clear(std::string& bytes)
{
    CControlEncoder::Clear(&bytes);
    const CCell erased = Erased();
    std::fill(cells.begin(), cells.end(), erased);
    std::fill(drawnInRow.begin(), drawnInRow.end(), Drawn(erased) ? columns : 0);
}

void CTerminalScreen::ShapeCursor(std::string& bytes)
{
    if (cursorShaped || looks.underlineCursor.empty())
        return;
    bytes += looks.underlineCursor;
    cursorShaped = cursorShapeAsked = true;
}

bool CTerminalScreen::TakeExitSequenceChange()
{
    const bool changed = exitSequenceChanged;
    exitSequenceChanged = false;
    return changed;
}

// Nearly every frame leaves the row, the height and the cursor's shape as they were.
void CTerminalScreen::UpdateExitSequence(int height)
{
    const int row = RowBelowDrawing(height);
    if (row == exitRow && height == exitHeight && cursorShapeAsked == exitCursorShape)
        return;
    exitRow = row;
    exitHeight = height;
    exitCursorShape = cursorShapeAsked;
    exitSequence.clear();
    CControlEncoder::Colours(true, CControlEncoder::unchanged, CControlEncoder::unchanged, &exitSequence);
    if (cursorShapeAsked)
        exitSequence += looks.ownCursor;
    if (row < height) {
        CControlEncoder::Position(0, row, &exitSequence);
    } else if (height > 0) {
        CControlEncoder::Position(0, height - 1, &exitSequence);
        CControlEncoder::LineFeed(&exitSequence);  // scrolls the screen up a row
    }
    exitSequenceChanged = true;
}

// The row below the lowest one with anything on it, or `height` where nothing is known yet.
int CTerminalScreen::RowBelowDrawing(int height) const
{
    if (cells.empty())
        return height;
    int lowest = height - 1;
    while (lowest >= 0 && drawnInRow[static_cast<std::size_t>(lowest)] == 0)
        --lowest;
    return lowest + 1;
}
