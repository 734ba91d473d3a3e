// The three message boxes as the terminal shows them while they wait for a key, and the screen
// after they close.

#include "CaseName.h"
#include "GameCheck.h"

#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

namespace {

struct CBoxCase {
    const char* name;
    std::vector<CKeyAt> keys;
    std::size_t wait;  // which of the game's waits for a key is this box's
    const CBox* box;
    int frameAfter;         // the first frame to reach its sleep after the box closed
    bool overPriorContent;  // drawn before anything else: the rest is as the terminal was
};

class MessageBoxTest : public testing::TestWithParam<CBoxCase> {};

TEST_P(MessageBoxTest, ShownWhileItWaitsAndBlankedAfter)
{
    const CBoxCase& box = GetParam();
    CVirtualTerminal terminal;
    terminal.SetMaxFrames(box.frameAfter);
    PlayChecked(terminal, box.keys);
    ASSERT_GT(terminal.KeyWaits().size(), box.wait);

    const CVtScreen& shown = terminal.KeyWaits()[box.wait].screen;
    EXPECT_TRUE(ShowsBox(shown, *box.box));
    EXPECT_EQ(std::pair(shown.CursorX(), shown.CursorY()), CursorAfter(*box.box)) << "where the last text line left the cursor";
    if (box.overPriorContent) {
        int changed = 0;
        for (int y = 0; y < shown.Rows(); ++y)
            for (int x = 0; x < shown.Columns(); ++x) {
                const bool inBox = x >= 10 && x <= 70 && y >= 8 && y <= 16;
                const bool prior = !shown.At(x, y).written && shown.At(x, y).character == U'.';
                changed += inBox || prior ? 0 : 1;
            }
        EXPECT_EQ(changed, 0) << "cells outside the box that are not as the terminal showed them before";
    } else {
        // The ball and the pads were erased before the box opened.
        EXPECT_TRUE(ShowsBlank(shown, 0, 1, 79, 7));
        EXPECT_TRUE(ShowsBlank(shown, 0, 8, 9, 16));
        EXPECT_TRUE(ShowsBlank(shown, 71, 8, 79, 16));
        EXPECT_TRUE(ShowsBlank(shown, 0, 17, 79, 21));
    }

    ASSERT_EQ(terminal.Frames().size(), static_cast<std::size_t>(box.frameAfter));
    EXPECT_TRUE(ShowsBlank(ShownIn(terminal, box.frameAfter), 10, 8, 74, 20));
}

const CBoxCase boxes[] = {
    {.name = "Introduction", .keys = {{5, " "}}, .wait = 0, .box = &introBox, .frameAfter = 1, .overPriorContent = true},
    {.name = "Help",
     .keys = {{0, " "}, {FrameStart(2), ";"}, {FrameStart(2) + 5, " "}},
     .wait = 1,
     .box = &helpBox,
     .frameAfter = 2,
     .overPriorContent = false},
    // The cheat mode off and the pad on row 9: the ball reaches column 4 in frame 133.
    {.name = "Missed",
     .keys = {{0, " "}, {FrameStart(1), "\t"}, {FrameStart(2), "H"}, {FrameStart(133) + 5, " "}},
     .wait = 1,
     .box = &missedBox,
     .frameAfter = 133,
     .overPriorContent = false},
};

INSTANTIATE_TEST_SUITE_P(Boxes, MessageBoxTest, testing::ValuesIn(boxes), CaseName<CBoxCase>);

// Ctrl+C while a box waits is the key code 3, not a signal: the introduction and the help box
// close with it and the game goes on until Esc.
TEST(MessageBoxKeysTest, CtrlCClosesABoxWithTheSignalKeysOff)
{
    CVirtualTerminal terminal;
    EXPECT_TRUE(PlayChecked(terminal,
                            {{5, "\x03"}, {FrameStart(2) + 5, ";"}, {FrameStart(2) + 10, "\x03"}, {FrameStart(3) + 10, "\x1b"}}));

    EXPECT_EQ(terminal.SignalKeysWhileWaiting(), (std::vector<bool>{false, false}));
    ASSERT_EQ(terminal.KeyWaits().size(), 2u);
    EXPECT_EQ(terminal.KeyWaits()[1].at, FrameStart(2) + 5);
    ASSERT_EQ(terminal.Frames().size(), 4u);
    ExpectDrawn(ShownIn(terminal, 2), 17, 7, 7, 12);
    EXPECT_EQ(StatusAfter(terminal, 4).ballX, 19);
}

}  // namespace
