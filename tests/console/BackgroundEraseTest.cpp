// Terminals that erase cells in the background colour in force (xterm) and those that erase
// them in their default colours (GNU screen, TERM=screen): the presenter draws right on both.
#include "CVtScreen.h"
#include "CaseName.h"
#include "ConsoleChecks.h"
#include "console/emulated/CPresenter.h"
#include "console/emulated/CScreenBuffer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A red box over a black screen, as the game draws its message boxes.
CScreenBuffer BoxOverBlack()
{
    CScreenBuffer buffer(80, 25);
    buffer.FillGlyph(' ', 80 * 25, 0, 0);
    buffer.FillAttribute(0x0F, 80 * 25, 0, 0);
    for (int y = 8; y < 16; ++y)
        buffer.FillAttribute(0x4F, 60, 10, y);
    buffer.MoveCursor(15, 10);
    buffer.SetAttribute(0x4F);
    buffer.Write("Hello", 5);
    return buffer;
}

struct CEraseCase {
    const char* name;
    bool backgroundErase;
};

const CEraseCase eraseCases[] = {{"ErasesInDefault", false}, {"ErasesInBackground", true}};

class PresenterBackgroundEraseTest : public testing::TestWithParam<CEraseCase> {};

INSTANTIATE_TEST_SUITE_P(Terminals, PresenterBackgroundEraseTest, testing::ValuesIn(eraseCases), CaseName<CEraseCase>);

// Drawn first, and again after a repaint, every cell shows its background on a terminal that
// erases as the presenter was told.
TEST_P(PresenterBackgroundEraseTest, EveryCellShowsItsBackground)
{
    const bool backgroundErase = GetParam().backgroundErase;
    CVtScreen screen(80, 25, U'.');
    screen.SetBackgroundErase(backgroundErase);
    CPresenter presenter(true, 80, 25, backgroundErase);
    CScreenBuffer buffer = BoxOverBlack();
    std::string first;
    screen.Feed(presenter.Present(buffer));
    EXPECT_EQ(CountDifferences(buffer, screen, true, &first), 0) << first;
    presenter.Resize(80, 25);
    screen.Feed(presenter.Present(buffer));
    EXPECT_EQ(CountDifferences(buffer, screen, true, &first), 0) << "repainted: " << first;
    EXPECT_EQ(screen.Text(15, 10, 5), "Hello");
}

// Where the terminal erases in the background, blanks cost a control per run, not a space each.
TEST(PresenterCostTest, ErasingIsCheaperWhereTheTerminalCan)
{
    CScreenBuffer buffer = BoxOverBlack();
    const std::size_t erasing = CPresenter(true, 80, 25, true).Present(buffer).size();
    const std::size_t spaces = CPresenter(true, 80, 25, false).Present(buffer).size();
    EXPECT_LT(erasing * 10, spaces);
}

}  // namespace
