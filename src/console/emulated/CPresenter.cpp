#include "CPresenter.h"

#include "Cp437.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

namespace {

constexpr unsigned char solidGlyph = 0xDB;
// Past this many pieces a frame is drawn in row order: choosing each next piece by where the
// cursor is takes time in the square of their number, and only small changes gain from it.
constexpr std::size_t mostPiecesToOrder = 32;
// What the row cache holds for a cell not presented since the terminal's content was last
// unknown: no cell equals it but one never written, which there is nothing to draw for.
constexpr CCell notPresented{0, false, 0};

// The Windows attribute bits are blue 1, green 2, red 4; ANSI numbers red 1, green 2, blue 4.
constexpr int ansiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int ForegroundCode(int colour)
{
    return (colour & 8 ? 90 : 30) + ansiColour[colour & 7];
}
int BackgroundCode(int colour)
{
    return (colour & 8 ? 100 : 40) + ansiColour[colour & 7];
}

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

int ControlCost(int count)
{
    return count == 1 ? 3 : 3 + DigitCount(count);
}

// "ESC [ row ; column H" with the 1s left out: ESC[H, ESC[5H, ESC[;5H.
int PositionCost(int x, int y)
{
    return 3 + (y > 0 ? DigitCount(y + 1) : 0) + (x > 0 ? 1 + DigitCount(x + 1) : 0);
}

void AppendPosition(std::string& bytes, int x, int y)
{
    bytes += "\x1b[";
    if (y > 0)
        AppendNumber(bytes, y + 1);
    if (x > 0) {
        bytes += ';';
        AppendNumber(bytes, x + 1);
    }
    bytes += 'H';
}

// Down by line feeds where they are shorter than a control (output processing is off: LF only
// moves down), up by a control.
int VerticalCost(int from, int to)
{
    if (to > from)
        return std::min(to - from, ControlCost(to - from));
    return to < from ? ControlCost(from - to) : 0;
}

void AppendVertical(std::string& bytes, int from, int to)
{
    const int down = to - from;
    if (down > 0 && down < ControlCost(down))
        bytes.append(static_cast<std::size_t>(down), '\n');
    else if (down > 0)
        AppendControl(bytes, down, 'B');
    else if (down < 0)
        AppendControl(bytes, -down, 'A');
}

}  // namespace

CPresenter::CPresenter(bool utf8Glyphs, int columnsShown, int rowsShown, bool erasesInBackground)
    : utf8(utf8Glyphs), backgroundErase(erasesInBackground), terminalColumns(columnsShown), terminalRows(rowsShown)
{
    for (int glyph = 0; glyph < 256; ++glyph) {
        const char32_t c = Cp437ToUnicode(static_cast<unsigned char>(glyph));
        glyphBytes[glyph] = !utf8 || c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
    }
    UpdateExitSequence();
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
    presented.assign(cells, notPresented);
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
        FindChangedRows(buffer);
    } else {
        FindChangedRows(buffer);
        // Blanking most of the screen costs a few bytes as one clear, not a screen of spaces.
        if (backgroundErase && static_cast<int>(changedRows.size()) * columns > columns * rows / 2) {
            const int background = BlankBackgroundOfMost(buffer, true);
            if (background >= 0) {
                Clear(background);
                FindChangedRows(buffer);
            }
        }
    }
    pieces.clear();
    for (const int y : changedRows) {
        CollectPieces(buffer, y);
        std::copy_n(&buffer.At(0, y), columns, &presented[static_cast<std::size_t>(y * columns)]);
    }
    if (pieces.size() > mostPiecesToOrder) {
        for (const CPiece& piece : pieces)
            DrawPiece(buffer, piece);
    } else {
        for (std::size_t left = pieces.size(); left > 0; --left) {
            CPiece& piece = NextPiece();
            DrawPiece(buffer, piece);
            piece.drawn = true;
        }
    }
    MoveTo(std::min(buffer.CursorX(), columns - 1), std::min(buffer.CursorY(), rows - 1));
    UpdateExitSequence();
    return out;
}

// The rows of the buffer that are not as they were when last presented. Rows are compared as
// bytes: every frame compares the whole screen, and a cell's bytes are its value.
void CPresenter::FindChangedRows(const CScreenBuffer& buffer)
{
    static_assert(std::has_unique_object_representations_v<CCell>, "equal cells have equal bytes");
    changedRows.clear();
    for (int y = 0; y < rows; ++y)
        if (std::memcmp(&buffer.At(0, y), &presented[static_cast<std::size_t>(y * columns)],
                        static_cast<std::size_t>(columns) * sizeof(CCell)) != 0)
            changedRows.push_back(y);
}

// The background of the blank cells that are the most on the screen, when they are more than
// half of it; -1 otherwise. `changedOnly`: count only where the terminal shows something else,
// and only where every cell has been written.
int CPresenter::BlankBackgroundOfMost(const CScreenBuffer& buffer, bool changedOnly) const
{
    const int half = columns * rows / 2;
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
    SetColours(-1, background);
    out += "\x1b[2J";  // erases in the current background, the cursor stays
    // Without background erase the cells took the terminal's default colours, which need not be
    // any of ours: they count as unknown and are all drawn again.
    std::fill(screen.begin(), screen.end(), backgroundErase ? blank : CShown{});
    std::fill(presented.begin(), presented.end(), notPresented);
}

// The row's changed cells as pieces: runs of blanks that one ECH erases for less than spaces
// cost, and runs of cells next to each other that one set of colours draws.
void CPresenter::CollectPieces(const CScreenBuffer& buffer, int y)
{
    const CCell* cells = &buffer.At(0, y);
    const CCell* lastPresented = &presented[static_cast<std::size_t>(y * columns)];
    for (int x = 0; x < columns; ++x) {
        // A cell as it was when its row was last presented is on the terminal already.
        if (std::memcmp(&cells[x], &lastPresented[x], sizeof(CCell)) == 0 || !cells[x].written)
            continue;
        const CShown shown = Shown(cells[x]);
        if (ScreenAt(x, y) == shown)
            continue;
        if (shown.blank && backgroundErase) {
            int spaces = 0;
            const int end = EraseEnd(buffer, x, y, shown.background, spaces);
            if (end > x) {
                pieces.push_back({x, y, end, -1, shown.background, spaces, true, false});
                x = end - 1;
                continue;
            }
        }
        const int foreground = shown.blank ? -1 : shown.foreground;
        if (!pieces.empty()) {
            CPiece& last = pieces.back();
            if (!last.erase && last.y == y && last.end == x && last.background == shown.background &&
                (foreground < 0 || last.foreground < 0 || last.foreground == foreground)) {
                last.end = x + 1;
                last.foreground = std::max(last.foreground, foreground);
                continue;
            }
        }
        pieces.push_back({x, y, x + 1, foreground, shown.background, 0, false, false});
    }
}

// Where one ECH from the changed blank cell at x ends, or x where spaces cost no more: it may
// go on over blank cells of this background that stay, which spaces would write again or a
// move would pass. `spaces` receives what spaces cost.
int CPresenter::EraseEnd(const CScreenBuffer& buffer, int x, int y, int background, int& spaces) const
{
    int end = x + 1;
    int staying = 0;
    spaces = 1;
    for (int i = x + 1; i < columns; ++i) {
        const CCell& cell = buffer.At(i, y);
        if (!cell.written)
            break;
        const CShown shown = Shown(cell);
        if (!shown.blank || shown.background != background)
            break;
        if (ScreenAt(i, y) == shown) {
            ++staying;
            continue;
        }
        spaces += 1 + std::min(staying, ControlCost(staying));
        staying = 0;
        end = i + 1;
    }
    return ControlCost(end - x) < spaces ? end : x;
}

// Of the pieces not drawn yet, those in the colours in force go first, each next the one that
// the cursor gets to in the fewest bytes; then the one cheapest to reach in its colours. In
// row order where they cost the same.
CPresenter::CPiece& CPresenter::NextPiece()
{
    CPiece* next = nullptr;
    int nextCost = 0;
    bool nextFits = false;
    for (CPiece& piece : pieces) {
        if (piece.drawn)
            continue;
        const int colours = ColourCost(piece.foreground, piece.background);
        const bool fits = colours == 0;
        if (nextFits && !fits)
            continue;
        const int cost = MoveCost(cursorX, cursorY, piece.x, piece.y) + colours;
        if (next == nullptr || (fits && !nextFits) || cost < nextCost) {
            next = &piece;
            nextCost = cost;
            nextFits = fits;
        }
    }
    return *next;
}

void CPresenter::DrawPiece(const CScreenBuffer& buffer, const CPiece& piece)
{
    SetColours(piece.foreground, piece.background);
    MoveTo(piece.x, piece.y);
    if (piece.erase) {
        const CShown blank{' ', 0, static_cast<unsigned char>(piece.background), true, true};
        // ECH leaves the cursor at the start, spaces at the end: where the pieces are ordered,
        // the move to the next one decides too.
        const bool ordered = pieces.size() <= mostPiecesToOrder;
        const int after = piece.end < columns ? piece.end : -1;
        if (!ordered || ControlCost(piece.end - piece.x) + NextMoveCost(buffer, piece, piece.x) <=
                            piece.spaces + NextMoveCost(buffer, piece, after)) {
            AppendControl(out, piece.end - piece.x, 'X');  // erases in the current background, the cursor stays
            std::fill_n(&ScreenAt(piece.x, piece.y), piece.end - piece.x, blank);
            return;
        }
        for (int x = piece.x; x < piece.end; ++x) {
            if (ScreenAt(x, piece.y) == blank)
                continue;
            MoveTo(x, piece.y);
            out += ' ';
            ScreenAt(x, piece.y) = blank;
            cursorX = x + 1 < columns ? x + 1 : -1;
        }
        return;
    }
    for (int x = piece.x; x < piece.end; ++x) {
        const CShown shown = Shown(buffer.At(x, piece.y));
        AppendGlyph(out, shown.glyph);
        ScreenAt(x, piece.y) = shown;
    }
    // With auto-wrap off, terminals differ on where the cursor stays after the last column.
    cursorX = piece.end < columns ? piece.end : -1;
}

// The shortest move from column x of the piece being drawn to a piece not drawn yet, or to the
// buffer's cursor where none is left.
int CPresenter::NextMoveCost(const CScreenBuffer& buffer, const CPiece& drawing, int x) const
{
    int cheapest = -1;
    for (const CPiece& piece : pieces)
        if (!piece.drawn && &piece != &drawing) {
            const int cost = MoveCost(x, drawing.y, piece.x, piece.y);
            cheapest = cheapest < 0 ? cost : std::min(cheapest, cost);
        }
    if (cheapest >= 0)
        return cheapest;
    return MoveCost(x, drawing.y, std::min(buffer.CursorX(), columns - 1), std::min(buffer.CursorY(), rows - 1));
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

// The bytes of the shortest move of the cursor from (fromX, fromY) to (x, y), and its form: an
// absolute position, or a vertical move followed by a horizontal one from the cursor's column
// or from the first (after a carriage return).
int CPresenter::MoveCost(int fromX, int fromY, int x, int y, EMove* form) const
{
    if (x == fromX && y == fromY)
        return 0;
    int cost = PositionCost(x, y);
    EMove shortest = EMove::absolute;
    if (fromY >= 0) {
        const int vertical = VerticalCost(fromY, y);
        if (fromX >= 0) {
            const int relative = vertical + HorizontalCost(fromX, x, y);
            if (relative < cost) {
                cost = relative;
                shortest = EMove::fromCursor;
            }
        }
        const int fromLineStart = vertical + 1 + HorizontalCost(0, x, y);
        if (fromLineStart < cost) {
            cost = fromLineStart;
            shortest = EMove::fromLineStart;
        }
    }
    if (form != nullptr)
        *form = shortest;
    return cost;
}

// A horizontal move in row y: a control, backspaces, or the cells in between written again
// where the colours in force already fit them.
int CPresenter::HorizontalCost(int from, int x, int y, bool* rewrite) const
{
    if (rewrite != nullptr)
        *rewrite = false;
    if (x < from)
        return std::min(from - x, ControlCost(from - x));
    const int control = x > from ? ControlCost(x - from) : 0;
    if (x - from >= control || terminalForeground < 0 || terminalBackground < 0)
        return control;
    int bytes = 0;
    for (int i = from; i < x && bytes < control; ++i) {
        const CShown& shown = ScreenAt(i, y);
        if (!shown.known || shown.background != terminalBackground || (!shown.blank && shown.foreground != terminalForeground))
            return control;
        bytes += glyphBytes[shown.glyph];
    }
    if (bytes >= control)
        return control;
    if (rewrite != nullptr)
        *rewrite = true;
    return bytes;
}

void CPresenter::MoveTo(int x, int y)
{
    EMove form = EMove::absolute;
    if (MoveCost(cursorX, cursorY, x, y, &form) == 0)
        return;
    if (form == EMove::absolute) {
        AppendPosition(out, x, y);
    } else {
        AppendVertical(out, cursorY, y);
        int from = cursorX;
        if (form == EMove::fromLineStart) {
            out += '\r';
            from = 0;
        }
        bool rewrite = false;
        HorizontalCost(from, x, y, &rewrite);
        if (rewrite) {
            for (int i = from; i < x; ++i)
                AppendGlyph(out, ScreenAt(i, y).glyph);
        } else if (x > from) {
            AppendControl(out, x - from, 'C');
        } else if (x < from && from - x < ControlCost(from - x)) {
            out.append(static_cast<std::size_t>(from - x), '\b');
        } else if (x < from) {
            AppendControl(out, from - x, 'D');
        }
    }
    cursorX = x;
    cursorY = y;
}

// What an SGR sets for these colours; a foreground of -1 is any, for blanks. The first SGR also
// turns off whatever bold or underline the terminal had on.
CPresenter::CColourChange CPresenter::ColourChange(int newForeground, int newBackground) const
{
    const bool reset = !attributesReset;
    return {reset, newForeground >= 0 && (reset || terminalForeground != newForeground),
            reset || terminalBackground != newBackground};
}

int CPresenter::ColourCost(int newForeground, int newBackground) const
{
    const CColourChange change = ColourChange(newForeground, newBackground);
    const int parameters = (change.reset ? 1 : 0) + (change.foreground ? 1 : 0) + (change.background ? 1 : 0);
    if (parameters == 0)
        return 0;
    const int digits = (change.reset ? 1 : 0) + (change.foreground ? DigitCount(ForegroundCode(newForeground)) : 0) +
                       (change.background ? DigitCount(BackgroundCode(newBackground)) : 0);
    return 3 + digits + parameters - 1;  // ESC [ the parameters and their separators, m
}

void CPresenter::SetColours(int newForeground, int newBackground)
{
    const CColourChange change = ColourChange(newForeground, newBackground);
    if (!change.reset && !change.foreground && !change.background)
        return;
    out += "\x1b[";
    const char* separator = "";
    if (change.reset) {
        out += '0';
        separator = ";";
        attributesReset = true;
        terminalForeground = -1;  // the default until set
    }
    if (change.foreground) {
        out += separator;
        AppendNumber(out, ForegroundCode(newForeground));
        terminalForeground = newForeground;
        separator = ";";
    }
    if (change.background) {
        out += separator;
        AppendNumber(out, BackgroundCode(newBackground));
        terminalBackground = newBackground;
    }
    out += 'm';
}

bool CPresenter::TakeExitSequenceChange()
{
    const bool changed = exitSequenceChanged;
    exitSequenceChanged = false;
    return changed;
}

// The exit sequence is made again only when the row it leaves the cursor on, or the terminal's
// height, has changed since it was last made: nearly every frame leaves both as they were.
void CPresenter::UpdateExitSequence()
{
    const int height = rows > 0 ? rows : terminalRows;
    const int row = RowBelowDrawing(height);
    if (row == exitRow && height == exitHeight)
        return;
    exitRow = row;
    exitHeight = height;
    exitSequence = "\x1b[0m";
    if (row < height) {
        AppendPosition(exitSequence, 0, row);
    } else if (height > 0) {
        AppendPosition(exitSequence, 0, height - 1);
        exitSequence += '\n';  // scrolls the screen up a row
    }
    exitSequenceChanged = true;
}

// The row below the lowest one with anything on it; what was there before the game counts as
// something.
int CPresenter::RowBelowDrawing(int height) const
{
    if (screen.empty())
        return height;  // nothing presented yet
    int lowest = height - 1;
    auto empty = [this](int y) {
        for (int x = 0; x < columns; ++x) {
            const CShown& shown = ScreenAt(x, y);
            if (!shown.known || !shown.blank || shown.background != 0)
                return false;
        }
        return true;
    };
    while (lowest >= 0 && empty(lowest))
        --lowest;
    return lowest + 1;
}
