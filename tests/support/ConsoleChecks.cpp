#include "ConsoleChecks.h"

#include "console/posix/Cp437.h"

#include <algorithm>
#include <sstream>

int AnsiColour(int attributeColour)
{
    static constexpr int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return ansi[attributeColour & 7] | (attributeColour & 8);
}

int CountDifferences(const CScreenBuffer& buffer, const CVtScreen& screen, bool utf8, std::string* first, bool priorKept)
{
    int count = 0;
    auto differ = [&](const std::string& description) {
        if (count++ == 0 && first != nullptr)
            *first = description;
    };
    for (int y = 0; y < std::min(buffer.Height(), screen.Rows()); ++y)
        for (int x = 0; x < std::min(buffer.Width(), screen.Columns()); ++x) {
            const CCell& cell = buffer.At(x, y);
            const CVtScreen::CCell& shown = screen.At(x, y);
            auto where = [x, y] {
                std::ostringstream text;
                text << "(" << x << ", " << y << ")";
                return text;
            };
            if (!cell.written) {
                if (shown.written && priorKept)
                    differ((where() << " was never written but changed").str());
                continue;
            }
            const int foreground = AnsiColour(cell.attribute & 0x0F);
            int background = AnsiColour(cell.attribute >> 4 & 0x0F);
            char32_t glyph = utf8 ? Cp437ToUnicode(cell.glyph) : static_cast<unsigned char>(Cp437ToAscii(cell.glyph));
            bool blank = glyph == U' ' || (cell.glyph == 0xDB && foreground == background);
            if (!utf8 && cell.glyph == 0xDB) {
                blank = true;
                background = foreground;  // a solid cell is a space in its colour
            }
            if (blank ? shown.character != U' ' || shown.background != background
                      : shown.character != glyph || shown.foreground != foreground || shown.background != background)
                differ((where() << " shows U+" << std::hex << static_cast<unsigned>(shown.character) << std::dec << " in "
                        << shown.foreground << "/" << shown.background << ", not byte " << int{cell.glyph}
                        << " in attribute " << cell.attribute)
                           .str());
        }
    return count;
}

void RandomConsoleCalls(CScreenBuffer& buffer, std::mt19937& random, int count)
{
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
            for (int n = below(12); n > 0; --n)
                text += static_cast<char>(below(8) == 0 ? below(256) : below(4) == 0 ? 0xDB : ' ' + below(95));
            buffer.Write(text.data(), text.size());
            break;
        }
        case 3:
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
