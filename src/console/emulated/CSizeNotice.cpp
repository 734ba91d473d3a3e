#include "CSizeNotice.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace {

constexpr std::uint16_t noticeAttribute = 0x07;  // the console's own grey on black

// The first line of `rest` no wider than `columns`, word by word (a word wider than that cut), and
// `rest` after it and the spaces that follow it.
std::string_view NextLine(std::string_view& rest, std::size_t columns)
{
    std::size_t end = rest.size() <= columns ? rest.size() : rest.rfind(' ', columns);
    if (end == std::string_view::npos || end == 0)
        end = std::min(columns, rest.size());
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end);
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    return line;
}

}  // namespace

CSizeNotice::CSizeNotice(int columns, int rows) : neededColumns(columns), neededRows(rows) {}

bool CSizeNotice::TooSmall(int columns, int rows) const
{
    return (columns > 0 && columns < neededColumns) || (rows > 0 && rows < neededRows);
}

CScreenBuffer& CSizeNotice::For(int columns, int rows)
{
    if (!notice || notice->Width() != columns || notice->Height() != rows) {
        notice.emplace(columns, rows);
        Draw();
    }
    return *notice;
}

// In one line where it fits, else each of its two halves in lines of their own, word by word;
// each line centred and the lines as a whole too; those below the last row are left out. The
// characters are placed one by one: a line that ends in the last column must not wrap, nor
// scroll the screen.
void CSizeNotice::Draw()
{
    CScreenBuffer& screen = *notice;
    const auto columns = static_cast<std::size_t>(screen.Width());
    const int rows = screen.Height();
    const std::size_t cells = columns * static_cast<std::size_t>(rows);
    screen.FillGlyph(' ', cells, 0, 0);
    screen.FillAttribute(noticeAttribute, cells, 0, 0);
    screen.SetAttribute(noticeAttribute);

    char text[96];
    std::snprintf(text, sizeof text, "The game needs %dx%d; this terminal is %dx%d.", neededColumns, neededRows, screen.Width(),
                  rows);
    const std::string_view whole = text;
    const bool oneLine = whole.size() <= columns;
    const std::size_t semicolon = whole.find(';') + 1;
    const std::string_view halves[] = {oneLine ? whole : whole.substr(0, semicolon),
                                       oneLine ? std::string_view() : whole.substr(semicolon + 1)};
    int lines = 0;
    for (const std::string_view half : halves)
        for (std::string_view rest = half; !rest.empty(); ++lines)
            NextLine(rest, columns);

    int y = std::max(0, (rows - lines) / 2);
    for (const std::string_view half : halves)
        for (std::string_view rest = half; !rest.empty() && y < rows; ++y) {
            const std::string_view line = NextLine(rest, columns);
            const int x = static_cast<int>((columns - line.size()) / 2);
            for (std::size_t k = 0; k < line.size(); ++k)
                screen.FillGlyph(static_cast<unsigned char>(line[k]), 1, x + static_cast<int>(k), y);
            screen.MoveCursor(std::min(x + static_cast<int>(line.size()), screen.Width() - 1), y);
        }
}
