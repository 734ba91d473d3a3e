#include "CVtScreen.h"
#include "ConsoleChecks.h"
#include "console/emulated/CPresenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <random>
#include <string>

namespace {

constexpr char32_t prior = U'~';  // what the terminal showed before

// The terminals whose looks the presenter is told: 16 colours or more, 8 (as TERM=xterm and
// TERM=linux say), and the Linux console, whose own full block fills its cell.
const CTerminalLooks sixteenColours;
const CTerminalLooks eightColours{false, false, {}, {}};
const CTerminalLooks linuxConsole{false, true, {}, {}};
// A terminal that tells how to ask for the underline cursor (Ss) and how to give its own back.
const CTerminalLooks shapedCursor{true, false, "\x1b[4 q", "\x1b[2 q"};

// A buffer, the presenter and a terminal screen of a given size, with auto-wrap off as the
// console host leaves it.
struct CPresented {
    CPresented(bool unicode, int columns, int rows, int bufferColumns = 80, int bufferRows = 25,
               const CTerminalLooks& looks = sixteenColours)
        : buffer(bufferColumns, bufferRows),
          presenter(unicode, columns, rows, true, looks),
          screen(columns, rows, prior),
          utf8(unicode)
    {
        screen.Feed("\x1b[?7l");
    }

    const std::string& Present()
    {
        const std::string& bytes = presenter.Present(buffer);
        screen.Feed(bytes);
        return bytes;
    }

    void Write(int x, int y, std::uint16_t attribute, const std::string& text)
    {
        buffer.MoveCursor(x, y);
        buffer.SetAttribute(attribute);
        buffer.Write(text.data(), text.size());
    }

    void ExpectShown(const std::string& context)
    {
        std::string first;
        EXPECT_EQ(CountDifferences(buffer, screen, utf8, &first), 0) << context << ": " << first;
        EXPECT_TRUE(screen.Unknown().empty()) << context << ": sent " << screen.Unknown().front();
        EXPECT_EQ(screen.Scrolled(), 0) << context;
        EXPECT_EQ(screen.CursorX(), std::min(buffer.CursorX(), screen.Columns() - 1)) << context;
        EXPECT_EQ(screen.CursorY(), std::min(buffer.CursorY(), screen.Rows() - 1)) << context;
    }

    CScreenBuffer buffer;
    CPresenter presenter;
    CVtScreen screen;
    bool utf8;
};

}  // namespace

// After any mix of console calls the terminal shows exactly the buffer, cell for cell, in
// both glyph modes, on terminals as large as the buffer or smaller, with bright backgrounds or
// without, and where its own full block fills the cell.
TEST(PresenterTest, TerminalShowsTheBufferAfterRandomCalls)
{
    struct CCase {
        bool utf8;
        int columns;
        int rows;
        const CTerminalLooks& looks;
        const char* terminal;
    } cases[] = {{true, 80, 25, sixteenColours, "16 colours"},  {false, 80, 25, sixteenColours, "16 colours"},
                 {true, 61, 19, sixteenColours, "16 colours"},  {false, 40, 30, sixteenColours, "16 colours"},
                 {true, 100, 40, sixteenColours, "16 colours"}, {true, 80, 25, eightColours, "8 colours"},
                 {false, 80, 25, eightColours, "8 colours"},    {true, 80, 25, linuxConsole, "the Linux console"}};
    for (const CCase& c : cases) {
        std::mt19937 random(static_cast<unsigned>(c.columns * 1000 + c.rows + c.utf8));
        CPresented presented(c.utf8, c.columns, c.rows, std::max(c.columns, 80), std::max(c.rows, 25), c.looks);
        for (int round = 0; round < 60; ++round) {
            RandomConsoleCalls(presented.buffer, random, static_cast<int>(random() % 40));
            presented.Present();
            presented.ExpectShown(std::string(c.terminal) + ", utf8 " + std::to_string(c.utf8) + ", " +
                                  std::to_string(c.columns) + "x" + std::to_string(c.rows) + ", round " + std::to_string(round));
            if (HasFailure())
                return;
        }
    }
}

TEST(PresenterTest, UnchangedBufferPresentsNothing)
{
    CPresented presented(true, 80, 25);
    presented.Write(3, 4, 0x1F, "score 10");
    EXPECT_FALSE(presented.Present().empty());
    EXPECT_EQ(presented.Present(), "");
    presented.Write(3, 4, 0x1F, "score 10");  // the same text again: nothing changed
    EXPECT_EQ(presented.Present(), "");
}

// Blank cells look the same whatever the foreground, and a solid cell in its background's
// colour is blank too: changing one such form into another costs nothing.
TEST(PresenterTest, EqualLookingCellsCostNothing)
{
    CPresented presented(true, 80, 25);
    presented.Write(10, 5, 0x00, " ");
    presented.Write(0, 0, 0x07, "x");
    presented.Present();
    for (const auto& [attribute, glyph] : {std::pair{0x00, "\xdb"}, {0x0F, " "}, {0x07, " "}, {0x00, " "}}) {
        presented.Write(10, 5, static_cast<std::uint16_t>(attribute), glyph);
        presented.buffer.MoveCursor(1, 0);
        EXPECT_EQ(presented.Present(), "") << "attribute " << attribute;
    }
    presented.Write(10, 5, 0x0F, "\xdb");
    presented.buffer.MoveCursor(1, 0);
    EXPECT_NE(presented.Present(), "");
}

TEST(PresenterTest, CellsNeverWrittenKeepWhatTheTerminalShowed)
{
    CPresented presented(true, 80, 25);
    presented.Write(10, 8, 0x4F, "\xc9\xcd\xcd\xbb");
    presented.Present();
    presented.ExpectShown("a box over prior content");
    EXPECT_EQ(presented.screen.At(9, 8).character, prior);
    EXPECT_EQ(presented.screen.At(14, 8).character, prior);
    EXPECT_EQ(presented.screen.Text(10, 8, 4), "╔══╗");
}

// Blanking the whole screen is one erase, not a screen of spaces.
TEST(PresenterTest, ClearingTheScreenCostsAFewBytes)
{
    CPresented presented(true, 80, 25);
    presented.Present();
    presented.buffer.SetAttribute(0x0F);
    presented.buffer.FillGlyph(' ', 80 * 25, 0, 0);
    presented.buffer.FillAttribute(0x0F, 80 * 25, 0, 0);
    presented.buffer.MoveCursor(0, 0);
    const std::string bytes = presented.Present();
    EXPECT_LT(bytes.size(), 40u) << bytes;
    presented.ExpectShown("cleared");
}

// Moves go by the shortest form: line feed, backspace, carriage return, relative moves, or
// writing again the cells in between when they already have the colours in force.
TEST(PresenterTest, MovesTheCursorTheShortestWay)
{
    struct CCase {
        const char* name;
        int x;
        int y;
        std::string bytes;  // after drawing a box's corner at (20, 10) in 0x0F
    } cases[] = {
        {"the next cell", 21, 10, "\xe2\x95\x94"},
        {"one row down", 21, 11, "\n\xe2\x95\x94"},
        {"one row down, one column back", 20, 11, "\n\b\xe2\x95\x94"},
        {"two columns back", 19, 10, "\b\b\xe2\x95\x94"},
        {"to the first column", 0, 10, "\r\xe2\x95\x94"},
        {"twenty columns on", 41, 10, "\x1b[20C\xe2\x95\x94"},
        {"one row up", 21, 9, "\x1b[A\xe2\x95\x94"},
        {"through a gap of known cells", 23, 10, "..\xe2\x95\x94"},
        {"far away", 70, 2, "\x1b[3;71H\xe2\x95\x94"},
        {"far away in the first row", 70, 0, "\x1b[;71H\xe2\x95\x94"},
    };
    for (const CCase& c : cases) {
        CPresented presented(true, 80, 25);
        presented.Write(0, 10, 0x0F, std::string(80, '.'));
        presented.Write(20, 10, 0x0F, "\xc9");
        presented.Present();
        presented.Write(c.x, c.y, 0x0F, "\xc9");
        EXPECT_EQ(presented.Present(), c.bytes) << c.name;
        presented.ExpectShown(c.name);
    }
}

// A frame of the game drawn in the fewest bytes, over a black court with a pad of four solid
// cells at column 5, rows 10 to 13, a ball at (14, 10) and a blue status row, with the status
// row's colours in force and the cursor at (11, 23). The solid cells are spaces in bright white,
// erased ones spaces in black.
TEST(PresenterTest, DrawsAFrameInTheFewestBytes)
{
    auto solid = [](CPresented& presented, int x, int y, std::uint16_t attribute) { presented.Write(x, y, attribute, "\xdb"); };
    struct CCase {
        const char* name;
        std::function<void(CPresented&)> change;
        std::string bytes;
    } cases[] = {
        {"the status row first, in the colours in force, then the court",
         [&](CPresented& presented) {
             solid(presented, 40, 8, 0x0F);
             presented.Write(17, 23, 0x1F, "2");
             presented.buffer.MoveCursor(41, 8);
         },
         "\x1b[6C2\x1b[107m\x1b[9;41H "},
        {"the cursor parked by a move from the last cell drawn",
         [&](CPresented& presented) {
             solid(presented, 40, 8, 0x0F);
             presented.Write(17, 23, 0x1F, "2");
             presented.buffer.MoveCursor(70, 9);
         },
         "\x1b[6C2\x1b[107m\x1b[9;41H \n\x1b[29C"},
        {"a pad moved down its column by LF and BS",
         [&](CPresented& presented) {
             solid(presented, 5, 10, 0x00);
             solid(presented, 5, 11, 0x00);
             solid(presented, 5, 14, 0x0F);
             solid(presented, 5, 15, 0x0F);
             solid(presented, 40, 12, 0x0F);
         },
         "\x1b[40m\x1b[11;6H \n\b \x1b[107m\n\n\n\b \n\b \x1b[13;41H "},
        {"two blanks of a row erased by one ECH over the blanks between",
         [&](CPresented& presented) {
             solid(presented, 5, 10, 0x00);
             solid(presented, 14, 10, 0x00);
             solid(presented, 5, 14, 0x0F);
         },
         "\x1b[40m\x1b[11;6H\x1b[10X\x1b[107m\x1b[4B "},
    };
    for (const CCase& c : cases) {
        CPresented presented(true, 80, 25);
        presented.buffer.SetAttribute(0x0F);
        presented.buffer.FillGlyph(' ', 80 * 25, 0, 0);
        presented.buffer.FillAttribute(0x0F, 80 * 25, 0, 0);
        presented.buffer.FillAttribute(0x1F, 80, 0, 23);
        presented.Write(10, 23, 0x1F, "score 10");
        for (int y = 10; y < 14; ++y)
            solid(presented, 5, y, 0x0F);
        solid(presented, 14, 10, 0x0F);
        presented.Present();
        presented.Write(10, 23, 0x1F, "S");
        presented.Present();
        c.change(presented);
        EXPECT_EQ(presented.Present(), c.bytes) << c.name;
        presented.ExpectShown(c.name);
    }
}

// A solid cell as each terminal shows it whole: a space in its colour, a bright one as the
// reverse video of that colour where the terminal has no bright backgrounds (and then never
// erased, since terminals differ on what an erase in reverse video leaves), and on the Linux
// console, whose own full block fills its cell, that glyph in UTF-8. Every other cell is drawn as
// before, text on a bright background in its colours. Drawn at (20, 10) over a screen cleared in
// 0x0F, which leaves black set and the foreground to the terminal's default.
TEST(PresenterTest, DrawsSolidCellsAsEachTerminalShowsThemWhole)
{
    const std::string run(20, '\xdb');
    struct CCase {
        const char* name;
        bool utf8;
        const CTerminalLooks& looks;
        std::uint16_t attribute;
        std::string text;
        std::string bytes;
    } cases[] = {
        // clang-format off
        {"bright white, 16 colours",             true,  sixteenColours, 0x0F, "\xdb", "\x1b[107m\x1b[11;21H "},
        {"bright white, 16 colours in ASCII",    false, sixteenColours, 0x0F, "\xdb", "\x1b[107m\x1b[11;21H "},
        {"bright white, 8 colours",              true,  eightColours,   0x0F, "\xdb", "\x1b[7;97m\x1b[11;21H "},
        {"bright white, the Linux console",      true,  linuxConsole,   0x0F, "\xdb", "\x1b[97m\x1b[11;21H\xe2\x96\x88"},
        {"bright white, the console in ASCII",   false, linuxConsole,   0x0F, "\xdb", "\x1b[7;97m\x1b[11;21H "},
        {"blue, 8 colours",                      true,  eightColours,   0x01, "\xdb", "\x1b[44m\x1b[11;21H "},
        {"black on black: blank already",        true,  sixteenColours, 0x00, "\xdb", "\x1b[11;22H"},
        {"a run erased, 16 colours",             true,  sixteenColours, 0x0F, run,     "\x1b[107m\x1b[11;21H\x1b[20X\x1b[20C"},
        {"a run written, 8 colours",             true,  eightColours,   0x0F, run,     "\x1b[7;97m\x1b[11;21H" + std::string(20, ' ')},
        {"text on bright white, 8 colours",      true,  eightColours,   0xF0, "x",     "\x1b[30;107m\x1b[11;21Hx"},
        {"a frame's corner, 8 colours",          true,  eightColours,   0x4F, "\xc9", "\x1b[97;41m\x1b[11;21H\xe2\x95\x94"},
        // clang-format on
    };
    for (const CCase& c : cases) {
        CPresented presented(c.utf8, 80, 25, 80, 25, c.looks);
        presented.buffer.FillGlyph(' ', 80 * 25, 0, 0);
        presented.buffer.FillAttribute(0x0F, 80 * 25, 0, 0);
        presented.buffer.MoveCursor(0, 0);
        EXPECT_EQ(presented.Present(), "\x1b[0;40m\x1b[2J\x1b[H") << c.name;
        presented.Write(20, 10, c.attribute, c.text);
        EXPECT_EQ(presented.Present(), c.bytes) << c.name;
        presented.ExpectShown(c.name);
    }
}

// Where the terminal tells how (Ss), the first presentation asks for the console's underline
// cursor, and from then on the exit sequence gives the terminal its own shape back; once what the
// terminal shows is unknown again (after a resume, whose stop gave the shape back), the next
// presentation asks again. Elsewhere nothing is asked for nor given back, nor where a shape's
// sequence is longer than the exit sequence keeps room for.
TEST(PresenterTest, AsksForTheUnderlineCursorAndGivesTheTerminalsOwnBack)
{
    CPresented presented(true, 80, 25, 80, 25, shapedCursor);
    EXPECT_EQ(presented.presenter.ExitSequence(), "\x1b[0m\x1b[25H\n") << "nothing asked for yet";
    presented.Write(3, 4, 0x1F, "score 10");
    EXPECT_EQ(presented.Present().rfind("\x1b[4 q", 0), 0u) << "asked for before the frame";
    EXPECT_EQ(presented.screen.CursorShape(), 4);
    EXPECT_TRUE(presented.presenter.TakeExitSequenceChange());
    EXPECT_EQ(presented.presenter.ExitSequence(), "\x1b[0m\x1b[2 q\x1b[25H\n");
    presented.Write(3, 4, 0x1F, "score 20");
    EXPECT_EQ(presented.Present(), "\b\b20") << "asked for once";
    EXPECT_FALSE(presented.presenter.TakeExitSequenceChange());

    presented.screen.Feed("\x1b[2 q");   // the terminal's own shape, given back on a stop
    presented.presenter.Resize(80, 25);  // as the console refits after the resume
    EXPECT_NE(presented.Present().find("\x1b[4 q"), std::string::npos) << "asked for again after a repaint";
    EXPECT_EQ(presented.screen.CursorShape(), 4);

    const std::string tooLong(CTerminalScreen::mostCursorShapeBytes + 1, 'q');
    for (const CTerminalLooks& looks : {sixteenColours, CTerminalLooks{true, false, "\x1b[4 q", tooLong}}) {
        CPresented unshaped(true, 80, 25, 80, 25, looks);
        unshaped.Write(3, 4, 0x1F, "score 10");
        unshaped.Present();
        EXPECT_EQ(unshaped.screen.CursorShape(), 0);
        EXPECT_EQ(unshaped.presenter.ExitSequence(), "\x1b[0m\x1b[25H\n");
    }
}

TEST(PresenterTest, SetsOnlyTheColoursThatChange)
{
    CPresented presented(true, 80, 25);
    presented.Write(0, 0, 0x1F, "a");
    presented.Present();
    presented.Write(1, 0, 0x4F, "b");  // white on blue to white on red
    EXPECT_EQ(presented.Present(), "\x1b[41mb");
    presented.Write(2, 0, 0x4E, "c");  // to yellow on red
    EXPECT_EQ(presented.Present(), "\x1b[93mc");
    presented.Write(3, 0, 0x01, " ");  // a blank on black keeps the foreground
    EXPECT_EQ(presented.Present(), "\x1b[40m ");
}

// The Windows bits are blue 1, green 2, red 4; ANSI's order is the other way round, and black
// is set as black, not left to the terminal's default.
TEST(PresenterTest, MapsAttributesToAnsiColours)
{
    CPresented presented(true, 80, 25);
    for (int attribute = 0; attribute < 256; ++attribute)
        presented.Write(attribute % 64, attribute / 64, static_cast<std::uint16_t>(attribute), "x");
    presented.Present();
    presented.ExpectShown("every attribute");
    EXPECT_EQ(presented.screen.At(1, 0).foreground, 4);  // blue
    EXPECT_EQ(presented.screen.At(4, 0).foreground, 1);  // red
    EXPECT_EQ(presented.screen.At(0, 0).foreground, 0);  // black
    EXPECT_EQ(presented.screen.At(0, 0).background, 0);
    EXPECT_EQ(presented.screen.At(15, 0).foreground, 15);  // bright white
    EXPECT_EQ(presented.screen.At(16, 0).background, 4);   // blue background
    EXPECT_EQ(presented.screen.At(0, 2).background, 8);    // attribute 0x80: bright black background
}

TEST(PresenterTest, WithoutUtf8OnlyAsciiIsSent)
{
    CPresented presented(false, 80, 25);
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        RandomConsoleCalls(presented.buffer, random, 40);
        const std::string& bytes = presented.Present();
        EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
    }
    presented.Write(0, 0, 0x4F, "\xc9\xcd\xbb\xba\xdb");
    presented.Present();
    EXPECT_EQ(presented.screen.Text(0, 0, 5), "+=+| ");
    EXPECT_EQ(presented.screen.At(4, 0).background, 15);  // the solid cell, as a space in its colour
}

TEST(PresenterTest, RepaintsEverythingAfterTheTerminalLostItsContent)
{
    CPresented presented(true, 80, 25);
    std::mt19937 random(3);
    RandomConsoleCalls(presented.buffer, random, 200);
    presented.Present();
    presented.screen.Feed("\x1b[0m\x1b[5;5Hgarbage from a shell\r\n[1]+  Stopped");
    presented.presenter.Resize(80, 25);  // as the console refits after a resume
    presented.Present();
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x) {
            if (!presented.buffer.At(x, y).written) {
                EXPECT_EQ(presented.screen.At(x, y).character, U' ') << x << "," << y;
            }
        }
    std::string first;
    EXPECT_EQ(CountDifferences(presented.buffer, presented.screen, true, &first, false), 0) << first;
}

TEST(PresenterTest, ResizedTerminalIsRepaintedWithinItsSize)
{
    CPresented presented(true, 80, 25);
    std::mt19937 random(5);
    RandomConsoleCalls(presented.buffer, random, 200);
    presented.Present();
    for (const auto& [columns, rows] : {std::pair{50, 12}, {80, 25}, {120, 50}}) {
        presented.presenter.Resize(columns, rows);
        presented.screen = CVtScreen(presented.screen, columns, rows);
        presented.Present();
        std::string first;
        EXPECT_EQ(CountDifferences(presented.buffer, presented.screen, true, &first, false), 0)
            << columns << "x" << rows << first;
        EXPECT_EQ(presented.screen.Scrolled(), 0);
    }
}

// On the way out the cursor goes to the start of the row below the last row with anything on
// it; where that is the last row of the terminal, a line feed makes room.
TEST(PresenterTest, ExitSequenceParksTheCursorBelowTheDrawing)
{
    CPresented presented(true, 80, 25);
    EXPECT_EQ(presented.presenter.ExitSequence(), "\x1b[0m\x1b[25H\n") << "nothing known of the screen";
    presented.buffer.SetAttribute(0x0F);
    presented.buffer.FillGlyph(' ', 80 * 25, 0, 0);
    presented.buffer.FillAttribute(0x0F, 80 * 25, 0, 0);
    presented.Write(6, 23, 0x01, "\xdb\xdb");
    presented.Present();
    EXPECT_EQ(presented.presenter.ExitSequence(), "\x1b[0m\x1b[25H");
    presented.Write(5, 24, 0x0F, "\xdb");
    presented.Present();
    EXPECT_EQ(presented.presenter.ExitSequence(), "\x1b[0m\x1b[25H\n");
}

// Terminals keep room for the longest exit sequence, so that none is cut short on the way out:
// whatever the height, before a presentation and after one that asked for the longest cursor
// shape there is, the sequence fits. The room is the tallest terminal's, the cursor on its last
// row, and the longest cursor shape's.
TEST(PresenterTest, ExitSequenceFitsTheRoomTerminalsKeep)
{
    const std::string longestShape(CTerminalScreen::mostCursorShapeBytes, 'q');
    const CTerminalLooks longest{true, false, longestShape, longestShape};
    for (const int rows : {1, 24, 25, 256, 65535, 99999, INT_MAX}) {
        CPresenter presenter(true, 80, rows, true, longest);
        EXPECT_LE(presenter.ExitSequence().size(), CPresenter::longestExitSequence) << rows << " rows";
        CScreenBuffer buffer(80, std::min(rows, 256));
        presenter.Present(buffer);
        EXPECT_NE(presenter.ExitSequence().find(longestShape), std::string::npos) << rows << " rows";
        EXPECT_LE(presenter.ExitSequence().size(), CPresenter::longestExitSequence) << rows << " rows";
    }
    EXPECT_EQ(CPresenter(true, 80, INT_MAX).ExitSequence(), "\x1b[0m\x1b[2147483647H\n");
    EXPECT_EQ(CPresenter(true, 80, INT_MAX).ExitSequence().size() + longestShape.size(), CPresenter::longestExitSequence);
}
