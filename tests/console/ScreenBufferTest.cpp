/*
 * Drives CScreenBuffer directly, with no terminal: a test builds a small buffer, writes bytes,
 * moves the cursor or fills runs of cells, then checks rows of text, single cells and the cursor.
 * Bytes go in through Write and come back through RowText, which shows '.' for an unwritten cell,
 * so that a written blank and an untouched cell can be told apart. No buffer is shared between
 * tests.
 */
#include "ConsoleChecks.h"
#include "console/emulated/CScreenBuffer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The row's glyphs, '.' where nothing was written.
std::string RowText(const CScreenBuffer& buffer, int y)
{
    return DrawnScreen(buffer, true, U'.').Row(y);
}

void Write(CScreenBuffer& buffer, const std::string& text)
{
    buffer.Write(text.data(), text.size());
}

}  // namespace

TEST(ScreenBufferTest, StartsUnwrittenWithTheCursorAtTheOrigin)
{
    const CScreenBuffer buffer(10, 3);
    EXPECT_EQ(buffer.CursorX(), 0);
    EXPECT_EQ(buffer.CursorY(), 0);
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(RowText(buffer, y), "..........");
}

TEST(ScreenBufferTest, WritesAtTheCursorInTheAttributeInForce)
{
    CScreenBuffer buffer(10, 3);
    ASSERT_TRUE(buffer.MoveCursor(3, 1));
    buffer.SetAttribute(0x1F);
    // The cell keeps the byte 0xDB itself; it becomes U+2588, the full block of code page 437,
    // only when the row is drawn.
    Write(buffer, "ab\xdb");
    EXPECT_EQ(RowText(buffer, 1), "...ab\u2588....");
    EXPECT_EQ(buffer.At(5, 1), (CCell{0xDB, true, 0x1F}));
    EXPECT_EQ(buffer.CursorX(), 6);
    EXPECT_EQ(buffer.CursorY(), 1);
}

TEST(ScreenBufferTest, WrapsAtTheRowEndAndScrollsAtTheBottom)
{
    CScreenBuffer buffer(4, 2);
    buffer.SetAttribute(0x4F);
    ASSERT_TRUE(buffer.MoveCursor(2, 0));
    Write(buffer, "abcd");
    EXPECT_EQ(RowText(buffer, 0), "..ab");
    EXPECT_EQ(RowText(buffer, 1), "cd..");
    // The cursor stands at (2, 1): "ef" completes the bottom row, and "g" needs a row below it, so
    // "cdef" moves up to row 0.
    Write(buffer, "efg");
    EXPECT_EQ(RowText(buffer, 0), "cdef");
    // The row scrolled in counts as written, with blanks in the attribute in force, hence spaces
    // here and not dots.
    EXPECT_EQ(RowText(buffer, 1), "g   ");
    EXPECT_EQ(buffer.At(3, 1), (CCell{' ', true, 0x4F}));
    EXPECT_EQ(buffer.CursorX(), 1);
    EXPECT_EQ(buffer.CursorY(), 1);
}

TEST(ScreenBufferTest, ProcessesControlCharacters)
{
    // Backspace moves without erasing: two of them after "abc" lead to column 1, where X replaces
    // b and c stays. The tab goes from column 2 to 8 and writes blanks on its way, so X leaves the
    // cursor at 9.
    struct CCase {
        const char* name;
        std::string text;
        std::string row0;
        std::string row1;
        int cursorX;
        int cursorY;
    } cases[] = {
        {"carriage return", "abc\rX", "Xbc.........", "............", 1, 0},
        {"line feed starts the next row", "ab\ncd", "ab..........", "cd..........", 2, 1},
        {"backspace", "abc\b\bX", "aXc.........", "............", 2, 0},
        {"backspace stops at the first column", "\b\bX", "X...........", "............", 1, 0},
        {"tab to the next multiple of eight", "ab\tX", "ab      X...", "............", 9, 0},
        {"bell writes nothing", "a\ab", "ab..........", "............", 2, 0},
    };
    for (const CCase& c : cases) {
        CScreenBuffer buffer(12, 2);
        Write(buffer, c.text);
        EXPECT_EQ(RowText(buffer, 0), c.row0) << c.name;
        EXPECT_EQ(RowText(buffer, 1), c.row1) << c.name;
        EXPECT_EQ(buffer.CursorX(), c.cursorX) << c.name;
        EXPECT_EQ(buffer.CursorY(), c.cursorY) << c.name;
    }
}

TEST(ScreenBufferTest, RefusesACursorOutsideTheBuffer)
{
    CScreenBuffer buffer(10, 3);
    ASSERT_TRUE(buffer.MoveCursor(9, 2));
    // Each pair lies one step outside on one side, and a refused move leaves the cursor in the
    // last cell.
    for (const auto& [x, y] : {std::pair{10, 0}, {0, 3}, {-1, 0}, {0, -1}}) {
        EXPECT_FALSE(buffer.MoveCursor(x, y)) << x << "," << y;
        EXPECT_EQ(buffer.CursorX(), 9);
        EXPECT_EQ(buffer.CursorY(), 2);
    }
}

TEST(ScreenBufferTest, FillsRowAfterRowWithoutMovingTheCursor)
{
    CScreenBuffer buffer(5, 3);
    ASSERT_TRUE(buffer.MoveCursor(1, 1));
    buffer.SetAttribute(0x0F);
    EXPECT_EQ(buffer.FillGlyph('#', 7, 3, 0), 7u);
    EXPECT_EQ(RowText(buffer, 0), "...##");
    EXPECT_EQ(RowText(buffer, 1), "#####");
    EXPECT_EQ(RowText(buffer, 2), ".....");
    // Three cells from (4, 0) are the end of row 0, then (0, 1) and (1, 1), so (2, 1) keeps its
    // attribute.
    EXPECT_EQ(buffer.FillAttribute(0x4F, 3, 4, 0), 3u);
    EXPECT_EQ(buffer.At(4, 0).attribute, 0x4F);
    EXPECT_EQ(buffer.At(1, 1).attribute, 0x4F);
    EXPECT_NE(buffer.At(2, 1).attribute, 0x4F);
    EXPECT_EQ(buffer.CursorX(), 1);
    EXPECT_EQ(buffer.CursorY(), 1);
}

TEST(ScreenBufferTest, FillsStopAtTheEndOfTheBuffer)
{
    CScreenBuffer buffer(5, 3);
    EXPECT_EQ(buffer.FillGlyph(' ', 1000, 0, 2), 5u);
    EXPECT_EQ(buffer.FillAttribute(0x0F, 1000, 0, 0), 15u);
    // A start at column 5 is outside the buffer and is not carried over to the next row.
    EXPECT_EQ(buffer.FillGlyph(' ', 10, 5, 0), 0u);
    EXPECT_EQ(buffer.FillAttribute(0x0F, 10, 0, 3), 0u);
}

// The character a cell showed before is unknown: an attribute alone makes it a blank.
TEST(ScreenBufferTest, AttributeFillMakesUnwrittenCellsBlank)
{
    CScreenBuffer buffer(3, 1);
    Write(buffer, "a");
    buffer.FillAttribute(0x1F, 3, 0, 0);
    EXPECT_EQ(buffer.At(0, 0), (CCell{'a', true, 0x1F}));
    EXPECT_EQ(buffer.At(2, 0), (CCell{' ', true, 0x1F}));
}
