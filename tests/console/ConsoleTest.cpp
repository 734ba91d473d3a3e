/*
 * Runs CConsole's drawing calls on a console host started on a virtual terminal and reads the
 * outcome back from the host's screen buffer: glyphs, attributes, which cells were written, and
 * the cursor. The fixture starts the host before each test and stops it afterwards; a table test
 * that needs an untouched buffer for each case restarts it in its loop. Plotted cells are compared
 * as lists in row order, so expected lists must be in that order too.
 */
#include "CVirtualTerminal.h"
#include "console/CConsole.h"
#include "console/emulated/CConsoleHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using CPoints = std::vector<std::pair<int, int>>;

// CConsole drawing on a console started on a virtual terminal.
class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override { CConsoleHost::Start(terminal); }
    // Runs before the members are destroyed, so the host lets go of the terminal while it still
    // exists.
    void TearDown() override { CConsoleHost::Stop(); }

    const CScreenBuffer& Screen() { return CConsoleHost::Instance().Screen(); }

    // The written cells holding the glyph, in row order.
    CPoints CellsWith(unsigned char glyph)
    {
        CPoints points;
        // Rows outside, columns inside: tests take front() and back() of the result as the first
        // and last cell in row order.
        for (int y = 0; y < Screen().Height(); ++y)
            for (int x = 0; x < Screen().Width(); ++x)
                if (Screen().At(x, y).written && Screen().At(x, y).glyph == glyph)
                    points.emplace_back(x, y);
        return points;
    }

    std::pair<int, int> Cursor() { return {Screen().CursorX(), Screen().CursorY()}; }

    CVirtualTerminal terminal;
    CConsole console;
};

CPoints Sorted(CPoints points)
{
    // Compares (y, x), because a pair's own order would put columns first: (1, 0) has to come
    // before (0, 1) here.
    std::sort(points.begin(), points.end(),
              [](auto a, auto b) { return std::pair(a.second, a.first) < std::pair(b.second, b.first); });
    return points;
}

}  // namespace

TEST_F(ConsoleTest, DrawLinePlotsBresenhamCells)
{
    // In the column-major case x takes each step and y is x / 3 rounded: 0, 0.33, 0.67, 1, 1.33,
    // 1.67, 2 give rows 0, 0, 1, 1, 1, 2, 2. The row-major case swaps the axes, and the backwards
    // line must cover the same cells.
    struct CCase {
        const char* name;
        int x0, y0, x1, y1;
        CPoints cells;
    } cases[] = {
        {"a point", 7, 3, 7, 3, {{7, 3}}},
        {"a row", 6, 0, 10, 0, {{6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 0}}},
        {"a column, top to bottom", 5, 12, 5, 15, {{5, 12}, {5, 13}, {5, 14}, {5, 15}}},
        {"a column, bottom to top", 5, 15, 5, 12, {{5, 12}, {5, 13}, {5, 14}, {5, 15}}},
        {"an exact diagonal", 2, 2, 5, 5, {{2, 2}, {3, 3}, {4, 4}, {5, 5}}},
        {"a diagonal up and left", 5, 5, 2, 2, {{2, 2}, {3, 3}, {4, 4}, {5, 5}}},
        {"column-major", 0, 0, 6, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}}},
        {"column-major, backwards", 6, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}}},
        {"row-major", 0, 0, 2, 6, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 5}, {2, 6}}},
    };
    for (const CCase& c : cases) {
        // A new start for each case; otherwise the cells of the earlier lines would be found as
        // well.
        CConsoleHost::Stop();
        CConsoleHost::Start(terminal);
        console.DrawLine(c.x0, c.y0, c.x1, c.y1, 0x0F);
        EXPECT_EQ(CellsWith(0xDB), Sorted(c.cells)) << c.name;
        EXPECT_EQ(Screen().At(c.x1, c.y1).attribute, 0x0F) << c.name;
        // Plotting a cell moves the cursor one column on, so its place tells the direction: the
        // line from (5, 5) to (2, 2) leaves it at (3, 2).
        EXPECT_EQ(Cursor(), std::pair(c.x1 + 1, c.y1)) << c.name << ": the end is plotted last";
    }
}

TEST_F(ConsoleTest, DrawLineOfTheWallPlotsItsSixtyNineCells)
{
    console.DrawLine(6, 0, 74, 0, 0x01);
    const CPoints cells = CellsWith(0xDB);
    ASSERT_EQ(cells.size(), 69u);
    EXPECT_EQ(cells.front(), std::pair(6, 0));
    EXPECT_EQ(cells.back(), std::pair(74, 0));
}

// Coordinates reach the cells cut to their low eight bits.
TEST_F(ConsoleTest, DrawCellCutsCoordinatesToEightBits)
{
    // 259 is 0x103 and keeps 3, 260 keeps 4, and 514 is 0x202 and keeps 2.
    console.DrawLine(256 + 3, 512 + 2, 256 + 4, 512 + 2, 0x0F);
    EXPECT_EQ(CellsWith(0xDB), (CPoints{{3, 2}, {4, 2}}));
}

TEST_F(ConsoleTest, DrawCellLeavesItsAttributeInForce)
{
    // A different attribute first, so that the 0x4F found afterwards can only come from DrawCell.
    console.SetColor(0x0F);
    console.DrawCell(9, 9, 0x4F);
    EXPECT_EQ(Screen().Attribute(), 0x4F);
    EXPECT_EQ(Screen().At(9, 9), (CCell{0xDB, true, 0x4F}));
}

TEST_F(ConsoleTest, GotoXYPassesTheLowSixteenBits)
{
    // 65541 is 0x10005, of which the low sixteen bits are 5.
    console.GotoXY(65536 + 5, 3);
    EXPECT_EQ(Cursor(), std::pair(5, 3));
}

TEST_F(ConsoleTest, FillRectLeavesOutTheRightColumnAndBottomRow)
{
    // Columns 10 to 69 and rows 8 to 15, 60 by 8 cells. DrawBox with the same corners does draw on
    // column 70 and row 16, so a box's right and bottom edges lie outside its fill.
    console.FillRect(10, 8, 70, 16, 0x4F);
    const CPoints cells = CellsWith(' ');
    EXPECT_EQ(cells.size(), 60u * 8u);
    EXPECT_EQ(cells.front(), std::pair(10, 8));
    EXPECT_EQ(cells.back(), std::pair(69, 15));
    EXPECT_EQ(Screen().At(69, 15).attribute, 0x4F);
    EXPECT_FALSE(Screen().At(70, 8).written);
    EXPECT_FALSE(Screen().At(10, 16).written);
}

TEST_F(ConsoleTest, EmptyFillRectWritesNothingButSetsTheAttribute)
{
    for (const auto& [left, top, right, bottom] : {std::tuple{5, 5, 5, 9}, {5, 5, 9, 5}, {9, 5, 5, 9}}) {
        // Set back in each round, or the 0x4F left by the round before would satisfy the check
        // below.
        console.SetColor(0x0F);
        console.FillRect(static_cast<unsigned char>(left), static_cast<unsigned char>(top), static_cast<unsigned char>(right),
                         static_cast<unsigned char>(bottom), 0x4F);
        EXPECT_TRUE(CellsWith(' ').empty());
        EXPECT_EQ(Screen().Attribute(), 0x4F);
    }
}

TEST_F(ConsoleTest, DrawBoxFramesWithDoubleLinesAndATitle)
{
    console.SetColor(0x4F);
    console.DrawBox(10, 8, 70, 16, "Title");
    EXPECT_EQ(CellsWith(0xC9), (CPoints{{10, 8}}));
    EXPECT_EQ(CellsWith(0xBB), (CPoints{{70, 8}}));
    EXPECT_EQ(CellsWith(0xC8), (CPoints{{10, 16}}));
    EXPECT_EQ(CellsWith(0xBC), (CPoints{{70, 16}}));
    // The sides take rows 9 to 15, seven each; the top and bottom edges take columns 11 to 69, 59
    // each.
    EXPECT_EQ(CellsWith(0xBA).size(), 2u * 7u);
    EXPECT_EQ(CellsWith(0xCD).size(), 2u * 59u - 5u) << "the title covers five cells of the top edge";
    std::string title;
    for (int x = 16; x < 21; ++x)
        title += static_cast<char>(Screen().At(x, 8).glyph);
    EXPECT_EQ(title, "Title");
    EXPECT_EQ(Screen().At(15, 8).glyph, 0xCD);
    EXPECT_EQ(Screen().At(21, 8).glyph, 0xCD);
    EXPECT_EQ(Screen().At(40, 16).attribute, 0x4F) << "the frame takes the attribute in force";
    EXPECT_EQ(Cursor(), std::pair(1, 24));
}

// The title starts at left + ((right - left) >> 3) - 1, on the unsigned difference.
TEST_F(ConsoleTest, DrawBoxPlacesTheTitleByAnEighthOfTheWidth)
{
    // 10..70 gives 10 + 7 - 1 = 16. The width 25 of 20..45 is no multiple of eight and is rounded
    // down: 20 + 3 - 1 = 22.
    for (const auto& [left, right, column] : {std::tuple{10u, 70u, 16}, {0u, 16u, 1}, {20u, 45u, 22}}) {
        CConsoleHost::Stop();
        CConsoleHost::Start(terminal);
        console.DrawBox(left, 2, right, 6, "T");
        EXPECT_EQ(Screen().At(column, 2).glyph, 'T') << left << ".." << right;
    }
}

TEST_F(ConsoleTest, ClearScreenBlanksTheBufferInTheAttributeInForce)
{
    console.DrawLine(0, 0, 79, 24, 0x4F);
    console.SetColor(0x0F);
    console.ClearScreen();
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x)
            ASSERT_EQ(Screen().At(x, y), (CCell{' ', true, 0x0F})) << x << "," << y;
    EXPECT_EQ(Cursor(), std::pair(0, 0));
}

// A terminal larger than 80x25 gives a larger buffer, and ClearScreen blanks all of it.
TEST(ConsoleSizeTest, BufferIsAtLeastEightyByTwentyFive)
{
    for (const auto& [columns, rows, width, height] : {std::tuple{80, 25, 80, 25}, {40, 10, 80, 25}, {132, 50, 132, 50}}) {
        CVirtualTerminal terminal(columns, rows);
        CConsoleHost::Start(terminal);
        CConsole().ClearScreen();
        const CScreenBuffer& screen = CConsoleHost::Instance().Screen();
        EXPECT_EQ(screen.Width(), width);
        EXPECT_EQ(screen.Height(), height);
        EXPECT_TRUE(screen.At(width - 1, height - 1).written);
        // Each round has its own terminal, so the host must stop before that terminal goes out of
        // scope.
        CConsoleHost::Stop();
    }
}
