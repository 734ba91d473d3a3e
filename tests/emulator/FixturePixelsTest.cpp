// The pixel tests' own ground in real emulators: a fixture of the tests draws the court's solid
// cells and cursor in a known way (court-fixture.sh), and the harness reads back what each
// emulator is known to show of it. As background-coloured spaces under a steady underline
// cursor, the pad, the wall and the status bar show as unbroken runs and the cursor as an
// underline; as the font's full block, as the game draws them today, the pad and the status bar
// break where the font's block does not fill its cell's height (st, xterm with DejaVu Sans Mono),
// the wall does not, and the cursor is the emulator's own block.
#include "CaseName.h"
#include "CourtShot.h"
#include "RequireTools.h"

#include <gtest/gtest.h>

#include <iostream>

namespace {

const char* const courtFixture = PADDLE_COURT_FIXTURE;

struct CFixtureCase {
    std::string name;
    const CEmulatorKind& kind;
    const char* way;       // court-fixture.sh's argument
    bool columnsUnbroken;  // the pad's and the status bar's
    ECursor cursor;
};

// mlterm 3.9 shows no cursor at all once asked for an underline (or a bar).
// clang-format off
const CFixtureCase fixtureCases[] = {
    {"StSpaces",          stKind,     "spaces", true,  ECursor::underline},
    {"StGlyphs",          stKind,     "glyphs", false, ECursor::block},
    {"MltermSpaces",      mltermKind, "spaces", true,  ECursor::none},
    {"MltermGlyphs",      mltermKind, "glyphs", true,  ECursor::block},
    {"XtermDejaVuSpaces", xtermKind,  "spaces", true,  ECursor::underline},
    {"XtermDejaVuGlyphs", xtermKind,  "glyphs", false, ECursor::block},
    {"UrxvtSpaces",       urxvtKind,  "spaces", true,  ECursor::underline},
    {"UrxvtGlyphs",       urxvtKind,  "glyphs", true,  ECursor::block},
};
// clang-format on

class FixturePixelsTest : public testing::TestWithParam<CFixtureCase> {
protected:
    void SetUp() override { RequireTools(GetParam().kind.tools); }
};

INSTANTIATE_TEST_SUITE_P(Emulators, FixturePixelsTest, testing::ValuesIn(fixtureCases), CaseName<CFixtureCase>);

}  // namespace

// The pads found where the fixture drew them, the runs of the pad, the wall and the status bar
// as the emulator shows them, and the cursor's shape beside the computer's pad.
TEST_P(FixturePixelsTest, ReadsWhatIsDrawn)
{
    const CFixtureCase& fixtureCase = GetParam();
    const std::unique_ptr<CTerminalWindow> window = StartTimed(fixtureCase.kind, {courtFixture, fixtureCase.way});
    const CCourtShot shot = ShootSteadyCourt(*window);
    std::cout << fixtureCase.name << ": " << Figures(shot);
    ASSERT_TRUE(shot.grid) << Figures(shot);
    ASSERT_TRUE(ShowsCourt(shot.picture, *shot.grid)) << "no court\n" << Figures(shot);
    const CCellGrid& grid = *shot.grid;
    EXPECT_EQ(shot.look.padTop, 10) << Figures(shot);
    EXPECT_EQ(shot.look.computerPadTop, 12) << Figures(shot);
    EXPECT_EQ(LongestRun(shot.look.padPixels, EColour::brightWhite) == 4 * grid.cellHeight, fixtureCase.columnsUnbroken)
        << Figures(shot);
    EXPECT_EQ(LongestRun(shot.look.wallPixels, EColour::blue), 69 * grid.cellWidth) << Figures(shot);
    EXPECT_EQ(LongestRun(shot.look.barPixels, EColour::blue) == 2 * grid.cellHeight, fixtureCase.columnsUnbroken)
        << Figures(shot);
    EXPECT_EQ(shot.look.cursor.shape, fixtureCase.cursor) << Figures(shot);
}
