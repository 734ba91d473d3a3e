#include "CPresenter.h"

#include "Cp437.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

namespace {

constexpr unsigned char solidGlyph = 0xDB;

// The Windows attribute bits are blue 1, green 2, red 4; ANSI numbers red 1, green 2, blue 4.
constexpr int ansiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int ForegroundCode(int colour) { return (colour & 8 ? 90 : 30) + ansiColour[colour & 7]; }
int BackgroundCode(int colour) { return (colour & 8 ? 100 : 40) + ansiColour[colour & 7]; }

void AppendNumber(std::string& bytes, int number)
{
    char digits[12];
    int size = 0;
    do {
        digits[size++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0);
    while (size > 0)
        bytes += digits[--size];
}

int DigitCount(int number)
{
    int count = 1;
    while (number >= 10) {
        number /= 10;
        ++count;
    }
    return count;
}

// "ESC [ n X": 1 may be left out.
void AppendControl(std::string& bytes, int count, char final)
{
    bytes += "\x1b[";
    if (count != 1)
        AppendNumber(bytes, count);
    bytes += final;
}

int ControlCost(int count) { return count == 1 ? 3 : 3 + DigitCount(count); }

void AppendPosition(std::string& bytes, int x, int y)
{
    bytes += "\x1b[";
    if (x > 0 || y > 0)
        AppendNumber(bytes, y + 1);
    if (x > 0) {
        bytes += ';';
        AppendNumber(bytes, x + 1);
    }
    bytes += 'H';
}

}  // namespace

CPresenter::CPresenter(bool utf8, int columns, int rows)
    : utf8(utf8), terminalColumns(columns), terminalRows(rows)
{
}

void CPresenter::Resize(int newColumns, int newRows)
{
    terminalColumns = newColumns;
    terminalRows = newRows;
    repaint = true;
}

CPresenter::CShown CPresenter::Shown(const CCell& cell) const
{
    const auto foreground = static_cast<unsigned char>(cell.attribute & 0x0F);
    const auto background = static_cast<unsigned char>(cell.attribute >> 4 & 0x0F);
    if (!utf8 && cell.glyph == solidGlyph)
        return {' ', 0, foreground, true, true};  // a solid cell is a space in its colour
    const bool blank = utf8 ? cell.glyph == ' ' || cell.glyph == 0 || (cell.glyph == solidGlyph && foreground == background)
                            : Cp437ToAscii(cell.glyph) == ' ';
    if (blank)
        return {' ', 0, background, true, true};
    return {cell.glyph, foreground, background, false, true};
}

void CPresenter::Fit(const CScreenBuffer& buffer)
{
    const int fitColumns = std::min(terminalColumns, buffer.Width());
    const int fitRows = std::min(terminalRows, buffer.Height());
    if (fitColumns == columns && fitRows == rows)
        return;
    columns = fitColumns;
    rows = fitRows;
    const auto cells = static_cast<std::size_t>(columns * rows);
    screen.assign(cells, CShown{});
    presented.assign(cells, CCell{});
    rowPresented.assign(static_cast<std::size_t>(rows), false);
}

const std::string& CPresenter::Present(const CScreenBuffer& buffer)
{
    out.clear();
    Fit(buffer);
    if (columns <= 0 || rows <= 0)
        return out;
    if (repaint) {
        // What the terminal shows is unknown, its cursor and colours too: start from a clear
        // screen.
        cursorX = cursorY = -1;
        attributesReset = false;
        Clear(BlankBackgroundOfMost(buffer, false));
        repaint = false;
    } else {
        // Blanking most of the screen costs a few bytes as one clear, not a screen of spaces.
        const int background = BlankBackgroundOfMost(buffer, true);
        if (background >= 0)
            Clear(background);
    }
    for (int y = 0; y < rows; ++y) {
        if (RowUnchanged(buffer, y))
            continue;
        PresentRow(buffer, y);
        std::copy_n(&buffer.At(0, y), columns, &presented[static_cast<std::size_t>(y * columns)]);
        rowPresented[static_cast<std::size_t>(y)] = true;
    }
    MoveTo(std::min(buffer.CursorX(), columns - 1), std::min(buffer.CursorY(), rows - 1));
    return out;
}

// Whether the buffer's row is as it was when last presented. Rows are compared as bytes: every
// frame compares the whole screen, and a cell's bytes are its value.
bool CPresenter::RowUnchanged(const CScreenBuffer& buffer, int y) const
{
    static_assert(std::has_unique_object_representations_v<CCell>, "equal cells have equal bytes");
    return rowPresented[static_cast<std::size_t>(y)] &&
           std::memcmp(&buffer.At(0, y), &presented[static_cast<std::size_t>(y * columns)],
                       static_cast<std::size_t>(columns) * sizeof(CCell)) == 0;
}

// The background of the blank cells that are the most on the screen, when they are more than
// half of it; -1 otherwise. `changedOnly`: count only where the terminal shows something else,
// and only when that can reach half of the screen and every cell has been written.
int CPresenter::BlankBackgroundOfMost(const CScreenBuffer& buffer, bool changedOnly) const
{
    const int half = columns * rows / 2;
    if (changedOnly) {
        int changedRows = 0;
        for (int y = 0; y < rows; ++y)
            if (!RowUnchanged(buffer, y))
                ++changedRows;
        if (changedRows * columns <= half)
            return -1;
    }
    std::array<int, 16> counts{};
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            const CCell& cell = buffer.At(x, y);
            if (!cell.written) {
                if (changedOnly)
                    return -1;  // a clear would wipe what the terminal showed before
                continue;
            }
            const CShown shown = Shown(cell);
            if (shown.blank && !(changedOnly && ScreenAt(x, y) == shown))
                ++counts[shown.background];
        }
    const auto most = std::max_element(counts.begin(), counts.end());
    if (*most > half)
        return static_cast<int>(most - counts.begin());
    return changedOnly ? -1 : 0;
}

void CPresenter::Clear(int background)
{
    const CShown blank{' ', 0, static_cast<unsigned char>(background), true, true};
    SetColours(blank);
    out += "\x1b[2J";  // erases in the current background, the cursor stays
    std::fill(screen.begin(), screen.end(), blank);
    std::fill(rowPresented.begin(), rowPresented.end(), false);
}

void CPresenter::PresentRow(const CScreenBuffer& buffer, int y)
{
    // A cell as it was when its row was last presented is on the terminal already.
    const CCell* last = rowPresented[static_cast<std::size_t>(y)] ? &presented[static_cast<std::size_t>(y * columns)] : nullptr;
    for (int x = 0; x < columns; ++x) {
        const CCell& cell = buffer.At(x, y);
        if (!cell.written || (last != nullptr && cell == last[x]))
            continue;
        const CShown shown = Shown(cell);
        if (ScreenAt(x, y) == shown)
            continue;
        if (shown.blank) {
            // A run of blanks is erased in one control where that is shorter than spaces
            // and the move past them.
            const int end = BlankRunEnd(buffer, x, y, shown.background);
            const int count = end - x;
            if (ControlCost(count) + ControlCost(count) < count) {
                Erase(x, y, count, shown.background);
                x = end - 1;
                continue;
            }
        }
        Draw(x, y, shown);
    }
}

// Where the blank cells of this background that start at x end, not counting blank cells at
// the end of the run that the terminal already shows.
int CPresenter::BlankRunEnd(const CScreenBuffer& buffer, int x, int y, int background) const
{
    int end = x + 1;
    for (int i = x + 1; i < columns; ++i) {
        const CCell& cell = buffer.At(i, y);
        if (!cell.written)
            break;
        const CShown shown = Shown(cell);
        if (!shown.blank || shown.background != background)
            break;
        if (!(ScreenAt(i, y) == shown))
            end = i + 1;
    }
    return end;
}

void CPresenter::Erase(int x, int y, int count, int background)
{
    const CShown blank{' ', 0, static_cast<unsigned char>(background), true, true};
    MoveTo(x, y);
    SetColours(blank);
    AppendControl(out, count, 'X');  // erases in the current background, the cursor stays
    std::fill_n(&ScreenAt(x, y), count, blank);
}

void CPresenter::Draw(int x, int y, const CShown& shown)
{
    MoveTo(x, y);
    SetColours(shown);
    AppendGlyph(out, shown.glyph);
    ScreenAt(x, y) = shown;
    // With auto-wrap off, terminals differ on where the cursor stays after the last column.
    cursorX = x + 1 < columns ? x + 1 : -1;
}

void CPresenter::AppendGlyph(std::string& bytes, unsigned char glyph) const
{
    if (!utf8) {
        bytes += Cp437ToAscii(glyph);
        return;
    }
    const char32_t c = Cp437ToUnicode(glyph);
    if (c < 0x80) {
        bytes += static_cast<char>(c);
    } else if (c < 0x800) {
        bytes += static_cast<char>(0xC0 | c >> 6);
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        bytes += static_cast<char>(0xE0 | c >> 12);
        bytes += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Moves the cursor by the shortest of: an absolute position; a vertical move (line feeds or
// a control) followed by a horizontal one from the current column or from column 0 (carriage
// return), where a horizontal move is a control, backspaces, or the cells in between written
// again when the colours in force already fit them.
void CPresenter::MoveTo(int x, int y)
{
    if (x == cursorX && y == cursorY)
        return;
    std::string best;
    AppendPosition(best, x, y);
    if (cursorY >= 0) {
        std::string vertical;
        if (y > cursorY) {
            const int down = y - cursorY;
            if (down < ControlCost(down))
                vertical.append(static_cast<std::size_t>(down), '\n');  // output processing is off: LF only moves down
            else
                AppendControl(vertical, down, 'B');
        } else if (y < cursorY) {
            AppendControl(vertical, cursorY - y, 'A');
        }
        auto horizontal = [&](std::string bytes, int from) {
            if (x > from) {
                const int right = x - from;
                std::string rewrite;
                bool fits = right < ControlCost(right) && foreground >= 0 && background >= 0;
                for (int i = from; fits && i < x; ++i) {
                    const CShown& shown = ScreenAt(i, y);
                    fits = shown.known && shown.background == background && (shown.blank || shown.foreground == foreground);
                    AppendGlyph(rewrite, shown.glyph);
                }
                if (fits && static_cast<int>(rewrite.size()) < ControlCost(right))
                    bytes += rewrite;
                else
                    AppendControl(bytes, right, 'C');
            } else if (x < from) {
                const int left = from - x;
                if (left < ControlCost(left))
                    bytes.append(static_cast<std::size_t>(left), '\b');
                else
                    AppendControl(bytes, left, 'D');
            }
            if (bytes.size() < best.size())
                best = std::move(bytes);
        };
        if (cursorX >= 0)
            horizontal(vertical, cursorX);
        horizontal(vertical + '\r', 0);
    }
    out += best;
    cursorX = x;
    cursorY = y;
}

void CPresenter::SetColours(const CShown& shown)
{
    const bool reset = !attributesReset;
    if (reset) {
        // The first change also turns off whatever bold or underline the terminal had on.
        attributesReset = true;
        foreground = background = -1;
    }
    const bool setForeground = !shown.blank && foreground != shown.foreground;
    const bool setBackground = background != shown.background;
    if (!reset && !setForeground && !setBackground)
        return;
    out += "\x1b[";
    const char* separator = "";
    if (reset) {
        out += '0';
        separator = ";";
    }
    if (setForeground) {
        out += separator;
        AppendNumber(out, ForegroundCode(shown.foreground));
        foreground = shown.foreground;
        separator = ";";
    }
    if (setBackground) {
        out += separator;
        AppendNumber(out, BackgroundCode(shown.background));
        background = shown.background;
    }
    out += 'm';
}

std::string CPresenter::ExitSequence() const
{
    // The lowest row with anything on it; what was there before the game counts as something.
    const int height = rows > 0 ? rows : terminalRows;
    int lowest = height - 1;
    auto empty = [this](int y) {
        if (screen.empty())
            return false;  // nothing presented yet
        for (int x = 0; x < columns; ++x) {
            const CShown& shown = ScreenAt(x, y);
            if (!shown.known || !shown.blank || shown.background != 0)
                return false;
        }
        return true;
    };
    while (lowest >= 0 && empty(lowest))
        --lowest;
    std::string bytes = "\x1b[0m";
    if (lowest + 1 < height) {
        AppendPosition(bytes, 0, lowest + 1);
    } else if (height > 0) {
        AppendPosition(bytes, 0, height - 1);
        bytes += '\n';  // scrolls the screen up a row
    }
    return bytes;
}
