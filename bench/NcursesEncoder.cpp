/*
 * Draws the console calls into curses' standard screen and leaves it to refresh to work out what
 * the terminal needs. Apply changes only curses' copy in memory, so a frame's calls normally reach
 * the terminal together at Show. Attributes become colour pairs through a table filled on demand,
 * and fills are split into rows because the curses calls used for them work within one line. The
 * constructor makes its screen the current one, and the calls that follow rely on that.
 */
#include "CFrameEncoder.h"

#include "console/emulated/Cp437.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>
#include <unistd.h>
#include <vector>

// Has to come before curses.h, which declares the wide-character calls such as addnwstr only when
// it is set.
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace {

// Console colours in curses' numbering: blue 1, green 2, red 4 become red 1, green 2, blue 4;
// the bright ones are 8 higher.
constexpr short cursesColour[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
constexpr int columns = 80;

// An ncurses build of the game: the console calls map to curses calls one for one, and the
// console is shown with refresh().
class CNcursesEncoder final : public CFrameEncoder {
public:
    // Each stream gets a duplicate of the descriptor, so closing it in the destructor leaves the
    // caller's descriptor open.
    explicit CNcursesEncoder(int fd)
        : output(fdopen(dup(fd), "w")), input(fdopen(dup(fd), "r")), screen(newterm("xterm-256color", output, input))
    {
        if (screen == nullptr)
            throw std::runtime_error("ncurses knows no terminal xterm-256color");
        set_term(screen);
        raw();
        noecho();
        nonl();
        keypad(stdscr, TRUE);
        nodelay(stdscr, TRUE);
        // Colours must be started before Pair can call init_pair.
        start_color();
    }
    ~CNcursesEncoder() override
    {
        // endwin still writes to the terminal to restore it, so the streams are closed only after
        // it and after the screen that uses them is freed.
        endwin();
        delscreen(screen);
        std::fclose(output);
        std::fclose(input);
    }
    CNcursesEncoder(const CNcursesEncoder&) = delete;
    CNcursesEncoder& operator=(const CNcursesEncoder&) = delete;

    void Apply(const CConsoleCall& call) override
    {
        switch (call.kind) {
        case CConsoleCall::EKind::moveCursor:
            move(call.y, call.x);
            break;
        case CConsoleCall::EKind::setAttribute:
            attrset(COLOR_PAIR(Pair(call.value)));
            break;
        case CConsoleCall::EKind::write:
            text.clear();
            for (char glyph : call.text)
                text.push_back(static_cast<wchar_t>(Cp437ToUnicode(static_cast<unsigned char>(glyph))));
            addnwstr(text.data(), static_cast<int>(text.size()));
            break;
        case CConsoleCall::EKind::fillGlyph:
            Fill(call, [&](int x, int y, int count) {
                text.assign(static_cast<std::size_t>(count),
                            static_cast<wchar_t>(Cp437ToUnicode(static_cast<unsigned char>(call.value))));
                mvaddnwstr(y, x, text.data(), count);
            });
            break;
        case CConsoleCall::EKind::fillAttribute:
            // Recolours cells in place and keeps their characters, so no text has to be written
            // again.
            Fill(call, [&](int x, int y, int count) { mvchgat(y, x, count, A_NORMAL, Pair(call.value), nullptr); });
            break;
        }
    }
    void Show() override { refresh(); }

private:
    // The pair of a console attribute, made when first needed.
    short Pair(int value)
    {
        // 0 marks an attribute without a pair yet; numbering starts at 1, as pair 0 is curses' own
        // default. Attribute 0x1E, for example, gets foreground 11 and background 4.
        short& pair = pairs[static_cast<std::size_t>(value & 0xFF)];
        if (pair == 0) {
            pair = ++lastPair;
            init_pair(pair, cursesColour[value & 0x0F], cursesColour[value >> 4 & 0x0F]);
        }
        return pair;
    }
    // A fill, row by row; like the console's, it leaves the cursor where it was.
    template <typename Row>
    void Fill(const CConsoleCall& call, Row row)
    {
        int cursorY = 0;
        int cursorX = 0;
        getyx(stdscr, cursorY, cursorX);
        int x = call.x;
        int y = call.y;
        // Only the first row can start beyond column 0: 100 cells from x 70, y 3 become 10 on row
        // 3, 80 on row 4 and 10 on row 5.
        for (std::size_t left = call.count; left > 0; x = 0, ++y) {
            const int count = static_cast<int>(std::min<std::size_t>(left, static_cast<std::size_t>(columns - x)));
            row(x, y, count);
            left -= static_cast<std::size_t>(count);
        }
        // Writing text moves the curses cursor, and the next write call starts wherever it stands.
        move(cursorY, cursorX);
    }

    // Both streams are declared before the screen because members are initialised in this order
    // and newterm takes them.
    FILE* output;
    FILE* input;
    SCREEN* screen;
    std::array<short, 256> pairs{};
    short lastPair = 0;
    std::vector<wchar_t> text;
};

}  // namespace

std::unique_ptr<CFrameEncoder> MakeNcursesEncoder(int fd)
{
    return std::make_unique<CNcursesEncoder>(fd);
}

// A text that isn't empty also tells the benchmark to include the ncurses encoder.
std::string NcursesVersion()
{
    return curses_version();
}
