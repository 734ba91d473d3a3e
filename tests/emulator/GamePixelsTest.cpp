// The real game's court in the pixels of real terminal emulators under Xvfb: st, mlterm, xterm
// with DejaVu Sans Mono and rxvt-unicode, each in a window of its own. A font's full block may
// not fill its cell, so that solid cells drawn with it stand apart; each emulator draws its own
// cursor, which the game leaves beside the computer's pad. The court is judged in a picture of
// the window taken once play is steady, by colour class.
#include "CEmulator.h"
#include "CourtShot.h"
#include "RequireTools.h"
#include "Shell.h"

#include <gtest/gtest.h>

#include <iostream>

namespace {

// The kinds are other files' objects: the tables hold their addresses, which are known before
// those objects are made.
class GamePixelsTest : public testing::TestWithParam<const CEmulatorKind*> {
protected:
    void SetUp() override { RequireTools(GetParam()->tools); }

    // The game from its start to a steady court: the introduction box, once it shows, closed
    // with Space; then, with the cheat mode playing, both pads stand still from the ball's tenth
    // frame until it passes column 57, more than a second and a half.
    void ShootCourt()
    {
        window = StartTimed(*GetParam(), {paddleBinary});
        CPicture shown;
        const bool introduced = PollUntil([&] {
            shown = window->Screenshot();
            const std::optional<CCellGrid> grid = window->Grid(shown);
            // The box's blank row 12 is red.
            return grid && ClassOf(shown.At(grid->MiddleX(40), grid->MiddleY(12))) == EColour::red;
        });
        ASSERT_TRUE(introduced) << "no introduction box: a picture of " << shown.Width() << "x" << shown.Height() << " pixels";
        window->Key("space");
        shot = ShootSteadyCourt(*window);
        std::cout << GetParam()->name << ": " << Figures(shot);
        ASSERT_TRUE(shot.grid) << Figures(shot);
        ASSERT_TRUE(ShowsCourt(shot.picture, *shot.grid)) << "no court\n" << Figures(shot);
    }

    std::unique_ptr<CTerminalWindow> window;
    CCourtShot shot;
};

std::string KindName(const testing::TestParamInfo<const CEmulatorKind*>& info)
{
    return info.param->name;
}

const CEmulatorKind* const pixelKinds[] = {&stKind, &mltermKind, &xtermKind, &urxvtKind};

INSTANTIATE_TEST_SUITE_P(Emulators, GamePixelsTest, testing::ValuesIn(pixelKinds), KindName);

// The cursor: the game asks for a steady underline where the terminal's terminfo entry tells how
// (Ss). The TERM that mlterm (mlterm) and rxvt-unicode (rxvt-unicode-256color) give has no Ss,
// so the game asks nothing of them.
class GameCursorTest : public GamePixelsTest {};

const CEmulatorKind* const cursorKinds[] = {&stKind, &xtermKind};

INSTANTIATE_TEST_SUITE_P(Emulators, GameCursorTest, testing::ValuesIn(cursorKinds), KindName);

}  // namespace

// The player's pad is one unbroken run of white four cells high, down the middle of its column,
// the top wall one unbroken run of blue across its 69 cells, along the middle of its row, and
// the status bar's fill one down its two rows.
TEST_P(GamePixelsTest, SolidCellsAreUnbroken)
{
    ASSERT_NO_FATAL_FAILURE(ShootCourt());
    const CCellGrid& grid = *shot.grid;
    ASSERT_GE(shot.look.padTop, 0) << Figures(shot);
    EXPECT_EQ(LongestRun(shot.look.padPixels, EColour::brightWhite), 4 * grid.cellHeight) << "the pad is broken\n"
                                                                                          << Figures(shot);
    EXPECT_EQ(LongestRun(shot.look.wallPixels, EColour::blue), 69 * grid.cellWidth) << "the wall is broken\n" << Figures(shot);
    EXPECT_EQ(LongestRun(shot.look.barPixels, EColour::blue), 2 * grid.cellHeight) << "the status bar is broken\n"
                                                                                   << Figures(shot);
}

// The cell right of the foot of the computer's pad, where the game leaves the cursor, shows an
// underline, not a block that would make the pad look L-shaped.
TEST_P(GameCursorTest, CursorBesideTheComputersPadIsAnUnderline)
{
    ASSERT_NO_FATAL_FAILURE(ShootCourt());
    const std::string term = window->Run().Term();
    ASSERT_EQ(RunCommand("tput -T " + ShellQuote(term) + " Ss >/dev/null 2>&1 && echo yes"), "yes\n")
        << "TERM=" << term << " has no Ss, so the game asks for no cursor shape";
    ASSERT_GE(shot.look.computerPadTop, 0) << Figures(shot);
    EXPECT_EQ(shot.look.cursor.shape, ECursor::underline) << "TERM=" << term << "\n" << Figures(shot);
}
