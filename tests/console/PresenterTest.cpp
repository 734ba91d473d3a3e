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

// A buffer, the presenter and a terminal screen of a given size, with auto-wrap off as the
// console host leaves it.
struct CPresented {
    CPresented(bool unicode, int columns, int rows, int bufferColumns = 80, int bufferRows = 25)
        : buffer(bufferColumns, bufferRows), presenter(unicode, columns, rows), screen(columns, rows, prior), utf8(unicode)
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
// both glyph modes and on terminals as large as the buffer or smaller.
TEST(PresenterTest, TerminalShowsTheBufferAfterRandomCalls)
{
    struct CCase {
        bool utf8;
        int columns;
        int rows;
    } cases[] = {{true, 80, 25}, {false, 80, 25}, {true, 61, 19}, {false, 40, 30}, {true, 100, 40}};
    for (const CCase& c : cases) {
        std::mt19937 random(static_cast<unsigned>(c.columns * 1000 + c.rows + c.utf8));
        CPresented presented(c.utf8, c.columns, c.rows, std::max(c.columns, 80), std::max(c.rows, 25));
        for (int round = 0; round < 60; ++round) {
            RandomConsoleCalls(presented.buffer, random, static_cast<int>(random() % 40));
            presented.Present();
            presented.ExpectShown("utf8 " + std::to_string(c.utf8) + ", " + std::to_string(c.columns) + "x" +
                                  std::to_string(c.rows) + ", round " + std::to_string(round));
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
        std::string bytes;  // after drawing a solid cell at (20, 10) in 0x0F
    } cases[] = {
        {"the next cell", 21, 10, "\xe2\x96\x88"},
        {"one row down", 21, 11, "\n\xe2\x96\x88"},
        {"one row down, one column back", 20, 11, "\n\b\xe2\x96\x88"},
        {"two columns back", 19, 10, "\b\b\xe2\x96\x88"},
        {"to the first column", 0, 10, "\r\xe2\x96\x88"},
        {"twenty columns on", 41, 10, "\x1b[20C\xe2\x96\x88"},
        {"one row up", 21, 9, "\x1b[A\xe2\x96\x88"},
        {"through a gap of known cells", 23, 10, "..\xe2\x96\x88"},
        {"far away", 70, 2, "\x1b[3;71H\xe2\x96\x88"},
        {"far away in the first row", 70, 0, "\x1b[;71H\xe2\x96\x88"},
    };
    for (const CCase& c : cases) {
        CPresented presented(true, 80, 25);
        presented.Write(0, 10, 0x0F, std::string(80, '.'));
        presented.Write(20, 10, 0x0F, "\xdb");
        presented.Present();
        presented.Write(c.x, c.y, 0x0F, "\xdb");
        EXPECT_EQ(presented.Present(), c.bytes) << c.name;
        presented.ExpectShown(c.name);
    }
}

// A frame of the game drawn in the fewest bytes, over a black court with a pad of four solid
// cells at column 5, rows 10 to 13, a ball at (14, 10) and a blue status row, with the status
// row's colours in force and the cursor at (11, 23).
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
         "\x1b[6C2\x1b[40m\x1b[9;41H\xe2\x96\x88"},
        {"the cursor parked by a move from the last cell drawn",
         [&](CPresented& presented) {
             solid(presented, 40, 8, 0x0F);
             presented.Write(17, 23, 0x1F, "2");
             presented.buffer.MoveCursor(70, 9);
         },
         "\x1b[6C2\x1b[40m\x1b[9;41H\xe2\x96\x88\n\x1b[29C"},
        {"a pad moved down its column by LF and BS",
         [&](CPresented& presented) {
             solid(presented, 5, 10, 0x00);
             solid(presented, 5, 11, 0x00);
             solid(presented, 5, 14, 0x0F);
             solid(presented, 5, 15, 0x0F);
             solid(presented, 40, 12, 0x0F);
         },
         "\x1b[40m\x1b[11;6H \n\b \n\n\n\b\xe2\x96\x88\n\b\xe2\x96\x88\x1b[13;41H\xe2\x96\x88"},
        {"two blanks of a row erased by one ECH over the blanks between",
         [&](CPresented& presented) {
             solid(presented, 5, 10, 0x00);
             solid(presented, 14, 10, 0x00);
             solid(presented, 5, 14, 0x0F);
         },
         "\x1b[40m\x1b[11;6H\x1b[10X\x1b[4B\xe2\x96\x88"},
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
// whatever the height, the sequence fits, and on the tallest terminal there can be, the cursor
// on its last row, it is exactly that long.
TEST(PresenterTest, ExitSequenceFitsTheRoomTerminalsKeep)
{
    for (const int rows : {1, 24, 25, 256, 65535, 99999, INT_MAX}) {
        const CPresenter presenter(true, 80, rows);
        EXPECT_LE(presenter.ExitSequence().size(), CPresenter::longestExitSequence) << rows << " rows";
    }
    EXPECT_EQ(CPresenter(true, 80, INT_MAX).ExitSequence(), "\x1b[0m\x1b[2147483647H\n");
    EXPECT_EQ(CPresenter(true, 80, INT_MAX).ExitSequence().size(), CPresenter::longestExitSequence);
}
