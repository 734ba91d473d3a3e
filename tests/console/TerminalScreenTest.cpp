#include "CVtScreen.h"
#include "console/emulated/CTerminalScreen.h"
#include "console/emulated/Cp437.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>

namespace {

constexpr int columns = 20;
constexpr int rows = 6;

// Where the screen's knowledge and the terminal fed its bytes disagree: a known cell that the
// terminal shows otherwise, or a known cursor elsewhere; empty where they agree.
std::string Disagreement(const CTerminalScreen& screen, const CVtScreen& terminal)
{
    if (screen.CursorX() >= 0 && screen.CursorX() != terminal.CursorX())
        return "the cursor's column";
    if (screen.CursorY() >= 0 && screen.CursorY() != terminal.CursorY())
        return "the cursor's row";
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            const CTerminalScreen::CCell& known = screen.At(x, y);
            const CVtScreen::CCell& shown = terminal.At(x, y);
            if (!known.known)
                continue;
            const bool same = known.blank ? shown.Fills() && shown.Fill() == known.background
                                          : shown.character == Cp437ToUnicode(known.glyph) &&
                                                shown.foreground == known.foreground && shown.background == known.background;
            if (!same)
                return "the cell at " + std::to_string(x) + "," + std::to_string(y);
        }
    return {};
}

}  // namespace

// Whatever controls it is given, the screen knows only what the terminal shows: a terminal fed
// the bytes it appends agrees with every cell it knows and with its cursor where it knows it,
// on terminals that erase in the background colour and on those that erase in their default,
// and on those without bright backgrounds, where blanks on one are set in reverse video.
TEST(TerminalScreenTest, KnowsOnlyWhatItsBytesShow)
{
    const unsigned char glyphs[] = {' ', 'x', 0xDB, 0xC9, 0x82};
    for (const auto& [backgroundErase, brightBackgrounds] : {std::pair{true, true}, {false, true}, {true, false}}) {
        std::mt19937 random(backgroundErase ? brightBackgrounds ? 1 : 3 : 2);
        CTerminalScreen screen(true, backgroundErase, CTerminalLooks{brightBackgrounds, false, {}, {}});
        screen.Resize(columns, rows);
        CVtScreen terminal(columns, rows, U'~');
        terminal.SetBackgroundErase(backgroundErase);
        terminal.Feed("\x1b[?7l");  // auto-wrap off, as the console host leaves it
        std::string bytes;
        std::string last;
        for (int step = 0; step < 3000; ++step) {
            bytes.clear();
            const bool cursorKnown = screen.CursorX() >= 0 && screen.CursorY() >= 0;
            switch (random() % 10) {
            case 0:
                screen.SetColours(static_cast<int>(random() % 17) - 1, static_cast<int>(random() % 16), bytes);
                last = "SGR";
                break;
            case 1:
                screen.Position(static_cast<int>(random() % columns), static_cast<int>(random() % rows), bytes);
                last = "CUP";
                break;
            case 2:
                if (screen.CursorY() >= 0)
                    screen.Vertical(static_cast<int>(random() % rows), bytes);
                last = "a vertical move";
                break;
            case 3:
                screen.CarriageReturn(bytes);
                last = "CR";
                break;
            case 4:
                if (screen.CursorX() >= 0)
                    screen.Horizontal(static_cast<int>(random() % columns), bytes);
                last = "a horizontal move";
                break;
            case 5:
            case 6:
                if (cursorKnown)
                    screen.Put(glyphs[random() % sizeof glyphs], bytes);
                last = "a glyph";
                break;
            case 7:
                if (cursorKnown)
                    screen.Erase(1 + static_cast<int>(random() % static_cast<unsigned>(columns - screen.CursorX())), bytes);
                last = "ECH";
                break;
            case 8:
                if (random() % 8 == 0)
                    screen.Clear(bytes);
                last = "ED";
                break;
            default:
                if (random() % 8 == 0)
                    screen.Forget();
                last = "the cursor and colours forgotten";
                break;
            }
            terminal.Feed(bytes);
            const std::string disagreement = Disagreement(screen, terminal);
            ASSERT_EQ(disagreement, "") << "background erase " << backgroundErase << ", bright backgrounds " << brightBackgrounds
                                        << ", step " << step << ", after " << last << "\n"
                                        << terminal.Picture();
        }
    }
}
