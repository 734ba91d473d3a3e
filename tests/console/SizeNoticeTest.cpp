#include "console/emulated/CSizeNotice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The notice's rows as text, from the first to the last that holds anything.
std::vector<std::string> Lines(const CScreenBuffer& notice)
{
    std::vector<std::string> lines;
    int first = -1;
    for (int y = 0; y < notice.Height(); ++y) {
        std::string row;
        for (int x = 0; x < notice.Width(); ++x)
            row += static_cast<char>(notice.At(x, y).glyph);
        if (row.find_first_not_of(' ') == std::string::npos)
            continue;
        if (first < 0)
            first = y;
        lines.resize(static_cast<std::size_t>(y - first));
        lines.push_back(row);
    }
    return lines;
}

}  // namespace

TEST(SizeNoticeTest, TellsATerminalTooSmallForTheGame)
{
    const CSizeNotice notice(80, 25);
    EXPECT_FALSE(notice.TooSmall(80, 25));
    EXPECT_FALSE(notice.TooSmall(200, 60));
    EXPECT_TRUE(notice.TooSmall(79, 25));
    EXPECT_TRUE(notice.TooSmall(80, 24));
    EXPECT_TRUE(notice.TooSmall(200, 10));
    EXPECT_FALSE(notice.TooSmall(0, 0)) << "a size not known";
    EXPECT_TRUE(notice.TooSmall(0, 10));
}

// The notice in the middle of the terminal, centred line by line: in one line where it fits, else
// its two halves in lines of their own, broken between words (a word wider than the terminal
// cut); what does not fit below is left out. Every cell written, in the console's grey on black, the cursor behind the last word.
TEST(SizeNoticeTest, StandsInTheMiddleOfWhatThereIs)
{
    struct CCase {
        int columns;
        int rows;
        int top;
        std::vector<std::string> lines;
        int cursorX;
    } cases[] = {
        {60, 20, 9, {"       The game needs 80x25; this terminal is 60x20.        "}, 52},
        {80, 24, 11, {"                 The game needs 80x25; this terminal is 80x24.                  "}, 62},
        {30, 10, 4, {"    The game needs 80x25;     ", "   this terminal is 30x10.    "}, 26},
        {10, 3, 0, {" The game ", "  needs   ", "  80x25;  "}, 8},
        {4, 2, 0, {"The ", "game"}, 3},
    };
    for (const CCase& c : cases) {
        CSizeNotice notice(80, 25);
        const CScreenBuffer& shown = notice.For(c.columns, c.rows);
        const std::string size = std::to_string(c.columns) + "x" + std::to_string(c.rows);
        ASSERT_EQ(shown.Width(), c.columns) << size;
        ASSERT_EQ(shown.Height(), c.rows) << size;
        EXPECT_EQ(Lines(shown), c.lines) << size;
        EXPECT_EQ(shown.At(0, c.top).glyph, c.lines[0][0]) << size << ": the first line's row";
        EXPECT_EQ(shown.CursorX(), c.cursorX) << size;
        EXPECT_EQ(shown.CursorY(), c.top + static_cast<int>(c.lines.size()) - 1) << size;
        for (int y = 0; y < c.rows; ++y)
            for (int x = 0; x < c.columns; ++x)
                ASSERT_EQ(shown.At(x, y), (CCell{shown.At(x, y).glyph, true, 0x07})) << size << " at " << x << "," << y;
    }
}

// Made once for a size, again for another.
TEST(SizeNoticeTest, IsMadeAgainForANewSize)
{
    CSizeNotice notice(80, 25);
    const CScreenBuffer* first = &notice.For(60, 20);
    EXPECT_EQ(&notice.For(60, 20), first);
    EXPECT_EQ(Lines(notice.For(70, 20)).at(0).find("70x20"), 51u);
}
