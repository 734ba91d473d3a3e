/*
 * Compares what a terminal shows with what the console's buffer holds, and makes random input for
 * such comparisons. DrawnScreen and CountDifferences both turn written cells into terminal cells
 * through Drawn, so they agree on how a glyph looks with and without UTF-8. RandomConsoleCalls
 * changes a buffer through its own operations, after which the other two can be asked about it.
 */
#include "ConsoleChecks.h"

#include "console/emulated/Cp437.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace {

// The cell the presenter draws for a written cell of the buffer.
CVtScreen::CCell Drawn(const CCell& cell, bool utf8)
{
    CVtScreen::CCell drawn = ConsoleCell(cell.glyph, cell.attribute);
    if (!utf8) {
        // A look-alike, and a solid cell as a space in its colour.
        drawn.character = static_cast<unsigned char>(Cp437ToAscii(cell.glyph));
        // A space shows its background, so the foreground goes into both: a block in 15 on 0
        // becomes a space in 15 on 15.
        if (cell.glyph == 0xDB)
            drawn = {U' ', drawn.foreground, drawn.foreground, true};
    }
    return drawn;
}

}  // namespace

CVtScreen DrawnScreen(const CScreenBuffer& buffer, bool utf8, char32_t prior)
{
    const CVtScreen::CCell unwritten{prior, -1, -1, false};
    std::vector<std::vector<CVtScreen::CCell>> rows(static_cast<std::size_t>(buffer.Height()));
    for (int y = 0; y < buffer.Height(); ++y)
        for (int x = 0; x < buffer.Width(); ++x) {
            const CCell& cell = buffer.At(x, y);
            rows[static_cast<std::size_t>(y)].push_back(cell.written ? Drawn(cell, utf8) : unwritten);
        }
    return CVtScreen(buffer.Width(), buffer.Height(), rows);
}

int CountDifferences(const CScreenBuffer& buffer, const CVtScreen& screen, bool utf8, std::string* first, bool priorKept)
{
    int count = 0;
    // Where the sizes differ, just the part common to both is compared.
    for (int y = 0; y < std::min(buffer.Height(), screen.Rows()); ++y)
        for (int x = 0; x < std::min(buffer.Width(), screen.Columns()); ++x) {
            const CCell& cell = buffer.At(x, y);
            const CVtScreen::CCell& shown = screen.At(x, y);
            const CVtScreen::CCell drawn = cell.written ? Drawn(cell, utf8) : CVtScreen::CCell{};
            // The order of these tests matters: count++ is reached for a wrong cell alone, and the
            // first such cell goes on to be described if `first` is given. With three wrong cells
            // the count ends at 3 and the text tells of the first.
            if ((cell.written ? Looks(shown, drawn) : !(shown.written && priorKept)) || count++ > 0 || first == nullptr)
                continue;
            std::ostringstream description;
            description << "(" << x << ", " << y << ") ";
            if (cell.written)
                description << "shows U+" << std::hex << static_cast<unsigned>(shown.character) << std::dec << " in "
                            << shown.foreground << "/" << shown.background << ", not U+" << std::hex
                            << static_cast<unsigned>(drawn.character) << std::dec << " in " << drawn.foreground << "/"
                            << drawn.background;
            else
                description << "was never written but changed";
            *first = description.str();
        }
    return count;
}

void RandomConsoleCalls(CScreenBuffer& buffer, std::mt19937& random, int count)
{
    // Gives 0 to limit - 1. The limit must not be 0, so the buffer needs at least one column and
    // one row.
    auto below = [&random](int limit) { return static_cast<int>(random() % static_cast<unsigned>(limit)); };
    for (int i = 0; i < count; ++i) {
        switch (below(6)) {
        case 0:
            buffer.MoveCursor(below(buffer.Width()), below(buffer.Height()));
            break;
        case 1:
            buffer.SetAttribute(static_cast<std::uint16_t>(below(256)));
            break;
        case 2: {
            std::string text;
            // About one byte in eight is drawn from all 256 values, control bytes included; of the
            // rest a quarter are solid blocks and the others printable ASCII, ' ' to '~'.
            for (int n = below(12); n > 0; --n)
                text += static_cast<char>(below(8) == 0 ? below(256) : below(4) == 0 ? 0xDB : ' ' + below(95));
            buffer.Write(text.data(), text.size());
            break;
        }
        case 3:
            // The length is 0 to 199 cells from a random place, so a fill can be empty or longer
            // than what is left of its row.
            buffer.FillGlyph(static_cast<unsigned char>(below(2) ? ' ' : below(256)), static_cast<std::size_t>(below(200)),
                             below(buffer.Width()), below(buffer.Height()));
            break;
        case 4:
            buffer.FillAttribute(static_cast<std::uint16_t>(below(256)), static_cast<std::size_t>(below(200)),
                                 below(buffer.Width()), below(buffer.Height()));
            break;
        default: {
            // A run of one glyph in one attribute, as the game draws walls and boxes.
            buffer.SetAttribute(static_cast<std::uint16_t>(below(4) == 0 ? 0x00 : below(256)));
            buffer.MoveCursor(below(buffer.Width()), below(buffer.Height()));
            const std::string run(static_cast<std::size_t>(below(30)), below(2) ? ' ' : '\xdb');
            buffer.Write(run.data(), run.size());
        }
        }
    }
}
