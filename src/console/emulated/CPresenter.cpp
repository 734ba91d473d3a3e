#include "CPresenter.h"

#include "Cp437.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>
#include <utility>

namespace {

constexpr unsigned char solidGlyph = 0xDB;
// Past this many pieces a frame is drawn in row order: choosing each next piece by where the
// cursor is takes time in the square of their number, and only small changes gain from it.
constexpr std::size_t mostPiecesToOrder = 32;
// What the row cache holds for a cell not presented since the terminal's content was last
// unknown: no cell equals it but one never written, which there is nothing to draw for.
constexpr CCell notPresented{0, false, 0};

bool SameBytes(const CCell& cell, const CCell& other)
{
    return std::memcmp(&cell, &other, sizeof(CCell)) == 0;
}

}  // namespace

CPresenter::CPresenter(bool utf8, int columnsShown, int rowsShown, bool backgroundErase, CTerminalLooks looks)
    : terminalColumns(columnsShown), terminalRows(rowsShown), screen(utf8, backgroundErase, std::move(looks))
{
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
    const auto foreground = static_cast<unsigned char>(CControlEncoder::AnsiColour(cell.attribute & 0x0F));
    const auto background = static_cast<unsigned char>(CControlEncoder::AnsiColour(cell.attribute >> 4 & 0x0F));
    // A solid cell is a space in its colour, but where the terminal's own block fills the cell.
    if (cell.glyph == solidGlyph && !(screen.Utf8() && screen.Looks().fillingBlocks))
        return {' ', 0, foreground, true, true};
    const bool blank = screen.Utf8()
                           ? cell.glyph == ' ' || cell.glyph == 0 || (cell.glyph == solidGlyph && foreground == background)
                           : Cp437ToAscii(cell.glyph) == ' ';
    if (blank)
        return {' ', 0, background, true, true};
    return {cell.glyph, foreground, background, false, true};
}

void CPresenter::Fit(const CScreenBuffer& buffer)
{
    const int fitColumns = std::min(terminalColumns, buffer.Width());
    const int fitRows = std::min(terminalRows, buffer.Height());
    if (fitColumns == Columns() && fitRows == Rows())
        return;
    screen.Resize(fitColumns, fitRows);
    presented.assign(static_cast<std::size_t>(fitColumns * fitRows), notPresented);
    touchMark = 0;
}

bool CPresenter::UpToDate(const CScreenBuffer& buffer) const
{
    return !repaint && buffer.TouchMark() == touchMark && !buffer.Touched() &&
           screen.CursorX() == std::min(buffer.CursorX(), Columns() - 1) &&
           screen.CursorY() == std::min(buffer.CursorY(), Rows() - 1);
}

const std::string& CPresenter::Present(CScreenBuffer& buffer)
{
    out.clear();
    Fit(buffer);
    repainted = false;
    if (Columns() <= 0 || Rows() <= 0)
        return out;
    repainted = repaint;
    if (repaint) {
        // What the terminal shows is unknown, its cursor and colours too: start from a clear
        // screen.
        screen.Forget();
        Clear(BlankBackgroundOfMost(buffer, false));
        repaint = false;
        FindChanges(buffer);
    } else {
        FindChanges(buffer);
        // Blanking most of the screen costs a few bytes as one clear, not a screen of spaces.
        if (screen.ErasesInBackground() && static_cast<int>(changes.size()) * Columns() > Columns() * Rows() / 2) {
            const int background = BlankBackgroundOfMost(buffer, true);
            if (background >= 0) {
                Clear(background);
                FindChanges(buffer);
            }
        }
    }
    screen.ShapeCursor(out);
    pieces.clear();
    for (const CChangedSpan& span : changes) {
        CollectPieces(buffer, span);
        std::copy(&buffer.At(span.first, span.y), &buffer.At(span.end - 1, span.y) + 1,
                  &presented[static_cast<std::size_t>(span.y * Columns() + span.first)]);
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
    MoveTo(std::min(buffer.CursorX(), Columns() - 1), std::min(buffer.CursorY(), Rows() - 1));
    UpdateExitSequence();
    touchMark = buffer.TakeTouched();
    return out;
}

// Where the buffer is not as it was when last presented: for each such row, the span from its
// first changed cell to its last. Only the cells written since can have changed, where this
// presenter took the buffer's record of them last; otherwise every row is compared. Cells are
// compared as bytes: a cell's bytes are its value.
void CPresenter::FindChanges(const CScreenBuffer& buffer)
{
    static_assert(std::has_unique_object_representations_v<CCell>, "equal cells have equal bytes");
    changes.clear();
    if (buffer.TouchMark() != touchMark) {
        for (int y = 0; y < Rows(); ++y)
            FindChangedSpan(buffer, y, 0, Columns());
        return;
    }
    buffer.ForEachTouched([this, &buffer](int y, int first, int end) {
        if (y < Rows() && first < Columns())
            FindChangedSpan(buffer, y, first, std::min(end, Columns()));
    });
}

// The changed span of row y between the columns first and end, where there is one.
void CPresenter::FindChangedSpan(const CScreenBuffer& buffer, int y, int first, int end)
{
    const CCell* cells = &buffer.At(0, y);
    const CCell* lastPresented = &presented[static_cast<std::size_t>(y * Columns())];
    if (std::memcmp(cells + first, lastPresented + first, static_cast<std::size_t>(end - first) * sizeof(CCell)) == 0)
        return;
    while (SameBytes(cells[first], lastPresented[first]))
        ++first;
    while (SameBytes(cells[end - 1], lastPresented[end - 1]))
        --end;
    changes.push_back({y, first, end});
}

// The background of the blank cells that are the most on the screen, when they are more than
// half of it; -1 otherwise. `changedOnly`: count only where the terminal shows something else,
// and only where every cell has been written.
int CPresenter::BlankBackgroundOfMost(const CScreenBuffer& buffer, bool changedOnly) const
{
    const int half = Columns() * Rows() / 2;
    std::array<int, 16> counts{};
    for (int y = 0; y < Rows(); ++y)
        for (int x = 0; x < Columns(); ++x) {
            const CCell& cell = buffer.At(x, y);
            if (!cell.written) {
                if (changedOnly)
                    return -1;  // a clear would wipe what the terminal showed before
                continue;
            }
            const CShown shown = Shown(cell);
            if (shown.blank && !(changedOnly && screen.At(x, y) == shown))
                ++counts[shown.background];
        }
    const auto most = std::max_element(counts.begin(), counts.end());
    if (*most > half)
        return static_cast<int>(most - counts.begin());
    return changedOnly ? -1 : 0;
}

// Without background erase the cells take the terminal's default colours, which need not be any
// of ours: they are unknown, and all drawn again.
void CPresenter::Clear(int background)
{
    screen.SetColours(-1, background, out);
    screen.Clear(out);
    std::fill(presented.begin(), presented.end(), notPresented);
    touchMark = 0;
}

// The span's changed cells as pieces: runs of blanks that one ECH erases for less than spaces
// cost, and runs of cells next to each other that one set of colours draws.
void CPresenter::CollectPieces(const CScreenBuffer& buffer, const CChangedSpan& span)
{
    const int y = span.y;
    const CCell* cells = &buffer.At(0, y);
    const CCell* lastPresented = &presented[static_cast<std::size_t>(y * Columns())];
    for (int x = span.first; x < span.end; ++x) {
        // A cell as it was when its row was last presented is on the terminal already.
        if (SameBytes(cells[x], lastPresented[x]) || !cells[x].written)
            continue;
        const CShown shown = Shown(cells[x]);
        if (screen.At(x, y) == shown)
            continue;
        if (shown.blank && screen.ErasesIn(shown.background)) {
            int spaces = 0;
            const int end = EraseEnd(buffer, x, span, shown.background, spaces);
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
// move would pass, up to the last changed one of the span. `spaces` receives what spaces cost.
int CPresenter::EraseEnd(const CScreenBuffer& buffer, int x, const CChangedSpan& span, int background, int& spaces) const
{
    const int y = span.y;
    int end = x + 1;
    int staying = 0;
    spaces = 1;
    for (int i = x + 1; i < span.end; ++i) {
        const CCell& cell = buffer.At(i, y);
        if (!cell.written)
            break;
        const CShown shown = Shown(cell);
        if (!shown.blank || shown.background != background)
            break;
        if (screen.At(i, y) == shown) {
            ++staying;
            continue;
        }
        spaces += 1 + std::min(staying, CControlEncoder::Horizontal(0, staying));
        staying = 0;
        end = i + 1;
    }
    return CControlEncoder::Erase(end - x) < spaces ? end : x;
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
        const int colours = screen.ColoursCost(piece.foreground, piece.background);
        const bool fits = colours == 0;
        if (nextFits && !fits)
            continue;
        const int cost = MoveCost(screen.CursorX(), screen.CursorY(), piece.x, piece.y) + colours;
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
    screen.SetColours(piece.foreground, piece.background, out);
    MoveTo(piece.x, piece.y);
    if (piece.erase) {
        // ECH leaves the cursor at the start, spaces at the end: where the pieces are ordered,
        // the move to the next one decides too.
        const bool ordered = pieces.size() <= mostPiecesToOrder;
        const int after = piece.end < Columns() ? piece.end : -1;
        if (!ordered || CControlEncoder::Erase(piece.end - piece.x) + NextMoveCost(buffer, piece, piece.x) <=
                            piece.spaces + NextMoveCost(buffer, piece, after)) {
            screen.Erase(piece.end - piece.x, out);
            return;
        }
        const CShown blank{' ', 0, static_cast<unsigned char>(piece.background), true, true};
        for (int x = piece.x; x < piece.end; ++x) {
            if (screen.At(x, piece.y) == blank)
                continue;
            MoveTo(x, piece.y);
            screen.Put(' ', out);
        }
        return;
    }
    for (int x = piece.x; x < piece.end; ++x)
        screen.Put(Shown(buffer.At(x, piece.y)).glyph, out);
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
    return MoveCost(x, drawing.y, std::min(buffer.CursorX(), Columns() - 1), std::min(buffer.CursorY(), Rows() - 1));
}

// The bytes of the shortest move of the cursor from (fromX, fromY) to (x, y), and its form: an
// absolute position, or a vertical move followed by a horizontal one from the cursor's column
// or from the first (after a carriage return).
int CPresenter::MoveCost(int fromX, int fromY, int x, int y, EMove* form) const
{
    if (x == fromX && y == fromY)
        return 0;
    int cost = CControlEncoder::Position(x, y);
    EMove shortest = EMove::absolute;
    // A horizontal move is weighed cell by cell only where even its least could make the move
    // shorter: rewriting a cell takes a byte at least.
    auto leastHorizontal = [](int from, int to) {
        const int control = CControlEncoder::Horizontal(from, to);
        return to > from ? std::min(to - from, control) : control;
    };
    if (fromY >= 0) {
        const int vertical = CControlEncoder::Vertical(fromY, y);
        if (fromX >= 0 && vertical + leastHorizontal(fromX, x) < cost) {
            const int relative = vertical + HorizontalCost(fromX, x, y);
            if (relative < cost) {
                cost = relative;
                shortest = EMove::fromCursor;
            }
        }
        const int lineStart = vertical + CControlEncoder::CarriageReturn();
        if (lineStart + leastHorizontal(0, x) < cost) {
            const int fromLineStart = lineStart + HorizontalCost(0, x, y);
            if (fromLineStart < cost) {
                cost = fromLineStart;
                shortest = EMove::fromLineStart;
            }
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
    const int control = CControlEncoder::Horizontal(from, x);
    if (x <= from || x - from >= control || screen.Foreground() < 0 || screen.Background() < 0)
        return control;
    int bytes = 0;
    for (int i = from; i < x && bytes < control; ++i) {
        const CShown& shown = screen.At(i, y);
        if (!shown.known || shown.background != screen.Background() || (!shown.blank && shown.foreground != screen.Foreground()))
            return control;
        bytes += screen.Encoder().Glyph(shown.glyph);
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
    if (MoveCost(screen.CursorX(), screen.CursorY(), x, y, &form) == 0)
        return;
    if (form == EMove::absolute) {
        screen.Position(x, y, out);
        return;
    }
    screen.Vertical(y, out);
    if (form == EMove::fromLineStart)
        screen.CarriageReturn(out);
    bool rewrite = false;
    HorizontalCost(screen.CursorX(), x, y, &rewrite);
    if (!rewrite) {
        screen.Horizontal(x, out);
        return;
    }
    for (int i = screen.CursorX(); i < x; ++i)
        screen.Put(screen.At(i, y).glyph, out);
}

// The exit sequence is for the rows presented, or before any presentation, the terminal's.
void CPresenter::UpdateExitSequence()
{
    screen.UpdateExitSequence(Rows() > 0 ? Rows() : terminalRows);
}
