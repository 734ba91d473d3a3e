// The court that Init draws once: the top wall, the status bar with its help hint and cheat
// field, and the status fields that every frame writes over it.

#include "GameCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct CSegment {
    int x;
    std::string text;  // UTF-8
    int foreground;
    int background;
};

std::string Spaces(int count)
{
    return std::string(static_cast<std::size_t>(count), ' ');
}

// The whole row, segment after segment from column 0 to the last.
void ExpectRow(const CVtScreen& screen, int y, const std::vector<CSegment>& segments)
{
    int x = 0;
    for (const CSegment& segment : segments) {
        ASSERT_EQ(segment.x, x) << "the segments leave a gap in row " << y;
        EXPECT_TRUE(ShowsText(screen, segment.x, y, segment.text, segment.foreground, segment.background)) << "row " << y;
        x += static_cast<int>(Utf32(segment.text).size());
    }
    EXPECT_EQ(x, screen.Columns()) << "the segments do not reach the end of row " << y;
}

const std::vector<CSegment> topWall = {
    {0, Spaces(6), ansi::black, ansi::black},
    {6, Solid(69), ansi::blue, ansi::black},
    {75, Spaces(5), ansi::black, ansi::black},
};

// Rows 22 and 23 before any status field is written.
const std::vector<CSegment> statusRow22BeforeFrames = {
    {0, Spaces(6), ansi::black, ansi::black},         {6, Solid(56), ansi::blue, ansi::black},
    {62, "<F1> Help", ansi::brightWhite, ansi::blue}, {71, Solid(4), ansi::blue, ansi::black},
    {75, Spaces(5), ansi::black, ansi::black},
};
const std::vector<CSegment> statusRow23BeforeFrames = {
    {0, Spaces(6), ansi::black, ansi::black},         {6, Solid(56), ansi::blue, ansi::black},
    {62, "cheat on  ", ansi::brightWhite, ansi::red}, {72, Solid(3), ansi::blue, ansi::black},
    {75, Spaces(5), ansi::black, ansi::black},
};

TEST(CourtTest, DrawnOnceThenAFrameEvery50Ms)
{
    CVirtualTerminal terminal;
    EXPECT_TRUE(PlayChecked(terminal, {{0, " "}, {FrameStart(3), "\x1b"}}));

    // The Esc typed by frame 3 is read by frame 4, which runs to its end.
    ASSERT_EQ(terminal.Frames().size(), 4u);
    for (int frame = 1; frame <= 4; ++frame)
        EXPECT_EQ(terminal.Frames()[static_cast<std::size_t>(frame - 1)].at, FrameStart(frame));

    const CVtScreen& first = ShownIn(terminal, 1);
    ExpectRow(first, 0, topWall);
    ExpectRow(first, 22, statusRow22BeforeFrames);
    ExpectRow(first, 23, statusRow23BeforeFrames);
    ExpectDrawn(first, 16, 6, 6, 12);

    const CVtScreen& second = ShownIn(terminal, 2);
    ExpectRow(second, 0, topWall);
    ExpectRow(second, 22,
              {
                  {0, Spaces(6), ansi::black, ansi::black},
                  {6, Solid(1), ansi::blue, ansi::black},
                  {7, "ball  X=16,Y=6 ", ansi::brightWhite, ansi::blue},
                  {22, Solid(10), ansi::blue, ansi::black},
                  {32, "Your Score:       0 ", ansi::brightWhite, ansi::blue},
                  {52, Solid(10), ansi::blue, ansi::black},
                  {62, "<F1> Help", ansi::brightWhite, ansi::blue},
                  {71, Solid(4), ansi::blue, ansi::black},
                  {75, Spaces(5), ansi::black, ansi::black},
              });
    ExpectRow(second, 23,
              {
                  {0, Spaces(6), ansi::black, ansi::black},
                  {6, Solid(1), ansi::blue, ansi::black},
                  {7, "pad   X=5,Y=6 ", ansi::brightWhite, ansi::blue},
                  {21, Solid(11), ansi::blue, ansi::black},
                  {32, "Computers Score:  0 ", ansi::brightWhite, ansi::red},
                  {52, Solid(10), ansi::blue, ansi::black},
                  {62, "cheat on  ", ansi::brightWhite, ansi::red},
                  {72, Solid(3), ansi::blue, ansi::black},
                  {75, Spaces(5), ansi::black, ansi::black},
              });
    ExpectDrawn(second, 17, 7, 7, 12);

    // The end: the last frame's status fields stay, the ball and the pads are erased.
    const CVtScreen& last = terminal.Screen();
    ExpectRow(last, 0, topWall);
    EXPECT_TRUE(ShowsText(last, 7, 22, "ball  X=19,Y=9 ", ansi::brightWhite, ansi::blue));
    EXPECT_TRUE(ShowsText(last, 7, 23, "pad   X=5,Y=9 ", ansi::brightWhite, ansi::blue));
    EXPECT_TRUE(ShowsBlank(last, 0, 1, 79, 21));
    EXPECT_TRUE(ShowsBlank(last, 0, 24, 79, 24));
}

// The status fields are written over the old ones without blanking them: a shorter text leaves
// the end of a longer one standing. The ball's field grows to 16 cells with row 10 in frame 5
// and is 15 cells long again with row 1 in frame 36.
TEST(CourtTest, ShorterStatusTextLeavesTheEndOfTheLongerOne)
{
    CVirtualTerminal terminal;
    EXPECT_TRUE(PlayChecked(terminal, {{0, " "}, {FrameStart(36), "\x1b"}}));
    ASSERT_EQ(terminal.Frames().size(), 37u);

    EXPECT_TRUE(ShowsText(ShownIn(terminal, 5), 7, 22, "ball  X=19,Y=9 ", ansi::brightWhite, ansi::blue));
    EXPECT_TRUE(ShowsText(ShownIn(terminal, 5), 22, 22, Solid(10), ansi::blue, ansi::black));
    EXPECT_TRUE(ShowsText(ShownIn(terminal, 6), 7, 22, "ball  X=20,Y=10 ", ansi::brightWhite, ansi::blue));
    EXPECT_TRUE(ShowsText(ShownIn(terminal, 37), 7, 22, "ball  X=51,Y=1  ", ansi::brightWhite, ansi::blue));
    EXPECT_TRUE(ShowsText(ShownIn(terminal, 37), 23, 22, Solid(9), ansi::blue, ansi::black));
}

TEST(CourtTest, EscClosingTheIntroductionDrawsTheCourtAndRunsNoFrame)
{
    CVirtualTerminal terminal;
    EXPECT_TRUE(PlayChecked(terminal, {{0, "\x1b"}}));

    EXPECT_TRUE(terminal.Frames().empty());
    const CVtScreen& screen = terminal.Screen();
    ExpectRow(screen, 0, topWall);
    ExpectRow(screen, 22, statusRow22BeforeFrames);
    ExpectRow(screen, 23, statusRow23BeforeFrames);
    // The screen was cleared whole: nothing of what it showed before the game is left.
    EXPECT_TRUE(ShowsBlank(screen, 0, 1, 79, 21));
    EXPECT_TRUE(ShowsBlank(screen, 0, 24, 79, 24));
}

}  // namespace
