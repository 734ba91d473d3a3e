// The pixel tests' measurement on pictures made here: colour classes, the cells' grid, runs,
// the cursor's shape, the court read in a picture and the wait for a steady one.
#include "CourtPicture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Ppm(const std::string& header, const std::string& samples)
{
    return header + samples;
}

// A picture of 80x25 cells of 7x15 pixels inside a border of 2, as st shows them, all black
// but the cells painted.
class CPainter {
public:
    static constexpr CCellGrid grid{2, 7, 15};

    CPainter() : pixels(static_cast<std::size_t>(width * height), 0) {}

    void Pixel(int x, int y, std::uint32_t rgb) { pixels[static_cast<std::size_t>(y * width + x)] = rgb; }
    // Paints the cell; `seam` leaves its top pixel row dark grey, as st's full block does.
    void Cell(int column, int row, std::uint32_t rgb, bool seam = false)
    {
        for (int y = seam ? 1 : 0; y < grid.cellHeight; ++y)
            for (int x = 0; x < grid.cellWidth; ++x)
                Pixel(grid.Left(column) + x, grid.Top(row) + y, rgb);
        if (seam)
            for (int x = 0; x < grid.cellWidth; ++x)
                Pixel(grid.Left(column) + x, grid.Top(row), 0x404040);
    }
    // The court: the wall, the status bar's first column, the player's pad from `padTop`, the
    // computer's from row 12, in the shades xterm draws them in.
    void Court(int padTop, bool seams = false)
    {
        for (int column = 6; column <= 74; ++column)
            Cell(column, 0, 0x0000EE, seams);
        for (const int row : {22, 23})
            Cell(6, row, 0x0000EE, seams);
        for (int row = 0; row < 4; ++row) {
            Cell(5, padTop + row, 0xFFFFFF, seams);
            Cell(75, 12 + row, 0xFFFFFF, seams);
        }
    }
    CPicture Picture() const { return CPicture(width, height, pixels); }

private:
    static constexpr int width = 2 * 2 + 80 * 7;
    static constexpr int height = 2 * 2 + 25 * 15;
    std::vector<std::uint32_t> pixels;
};

}  // namespace

TEST(Picture, ReadsAPpmOfEightBitSamples)
{
    const CPicture picture = CPicture::FromPpm(Ppm("P6\n# from import\n2 1\n255\n", std::string("\xFF\x00\x10\x00\x00\xEE", 6)));
    ASSERT_EQ(picture.Width(), 2);
    ASSERT_EQ(picture.Height(), 1);
    EXPECT_EQ(picture.At(0, 0), 0xFF0010u);
    EXPECT_EQ(picture.At(1, 0), 0x0000EEu);
    EXPECT_EQ(picture.At(2, 0), 0u) << "outside, black";
}

TEST(Picture, RefusesWhatIsNotAPpmOfEightBitSamples)
{
    const std::string six(6, '\x7F');
    for (const std::string& bytes : {Ppm("P6\n2 1\n65535\n", six + six), Ppm("P6\n2 1\n255\n", six.substr(0, 5)),
                                     Ppm("P3\n2 1\n255\n", six), Ppm("P6\n0 1\n255\n", ""), std::string()})
        EXPECT_TRUE(CPicture::FromPpm(bytes).Empty()) << bytes.substr(0, 12);
}

// Each emulator's shade of the game's colours, and what lies between them.
TEST(Picture, ClassesColoursWithATolerance)
{
    struct CShade {
        std::uint32_t rgb;
        EColour colour;
    };
    // clang-format off
    const CShade shades[] = {
        {0x000000, EColour::black},       {0x202020, EColour::black},        // a faint sliver
        {0x0000EE, EColour::blue},        {0x0000CD, EColour::blue},         // xterm and st, rxvt-unicode
        {0x3030F1, EColour::blue},        {0x0000AD, EColour::blue},
        {0xCD0000, EColour::red},         {0xFFFFFF, EColour::brightWhite},
        {0xFBFBFF, EColour::brightWhite}, {0xCCCCCC, EColour::other},        // st's cursor
        {0x404040, EColour::other},       {0x000070, EColour::other},        // st's seam, a glyph's edge
        {0x00EE00, EColour::other},       {0x31F131, EColour::other},
    };
    // clang-format on
    for (const CShade& shade : shades)
        EXPECT_EQ(ClassOf(shade.rgb), shade.colour) << std::hex << shade.rgb;
}

TEST(Picture, FindsTheCellsInsideTheBorder)
{
    const CPicture st(564, 379, std::vector<std::uint32_t>(564 * 379));
    const std::optional<CCellGrid> grid = GridOf(st, 2, 80, 25);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->cellWidth, 7);
    EXPECT_EQ(grid->cellHeight, 15);
    EXPECT_EQ(grid->Left(5), 37);
    EXPECT_EQ(grid->MiddleY(10), 159);
    EXPECT_FALSE(GridOf(st, 0, 80, 25)) << "564 - 0 is no multiple of 80";
    EXPECT_FALSE(GridOf(CPicture(), 2, 80, 25));
}

TEST(Picture, MeasuresRuns)
{
    using enum EColour;
    const std::vector<EColour> colours{other, brightWhite, brightWhite, other, brightWhite, brightWhite, brightWhite, black};
    EXPECT_EQ(LongestRun(colours, brightWhite), 3);
    EXPECT_EQ(LongestRun(colours, blue), 0);
    EXPECT_EQ(Runs(colours), "other 1, white 2, other 1, white 3, black 1");
    EXPECT_EQ(Runs({}), "");
}

// A block fills the cell; an underline lights a few rows at its foot; a hollow box, a bar or a
// line above the foot is neither.
TEST(Picture, TellsTheCursorsShape)
{
    struct CShape {
        const char* name;
        int top, bottom, left, right;  // the lit rectangle in the cell, bounds included
        bool hollow;
        ECursor shape;
    };
    // clang-format off
    const CShape shapes[] = {
        {"block",          0, 14, 0, 6, false, ECursor::block},
        {"underline",     13, 14, 0, 6, false, ECursor::underline},
        {"thin underline",14, 14, 0, 5, false, ECursor::underline},
        {"hollow box",     0, 14, 0, 6, true,  ECursor::other},
        {"bar",            0, 14, 0, 1, false, ECursor::other},
        {"line too high",  9, 10, 0, 6, false, ECursor::other},
        {"short foot",    13, 14, 0, 2, false, ECursor::other},
    };
    // clang-format on
    for (const CShape& shape : shapes) {
        CPainter painter;
        const CCellGrid& grid = CPainter::grid;
        for (int y = shape.top; y <= shape.bottom; ++y)
            for (int x = shape.left; x <= shape.right; ++x) {
                const bool edge = y == shape.top || y == shape.bottom || x == shape.left || x == shape.right;
                if (!shape.hollow || edge)
                    painter.Pixel(grid.Left(76) + x, grid.Top(15) + y, 0xCCCCCC);
            }
        const CCursorLook look = CursorIn(painter.Picture(), grid, 76, 15);
        EXPECT_EQ(look.shape, shape.shape) << shape.name << ": " << Describe(look, grid);
        EXPECT_EQ(static_cast<int>(look.litRows.size()), shape.bottom - shape.top + 1) << shape.name;
    }
    EXPECT_EQ(CursorIn(CPainter().Picture(), CPainter::grid, 76, 15).shape, ECursor::none);
    EXPECT_EQ(Describe(CursorIn(CPainter().Picture(), CPainter::grid, 76, 15), CPainter::grid), "none, 0 of 15 rows lit");
}

// The pads found by their cells' middle pixels, the runs through the pad, the wall and the status
// bar, whole and with a seam at the top of every cell, and the cursor beside the foot of the
// computer's pad.
TEST(CourtPicture, ReadsThePadsTheWallAndTheCursor)
{
    for (const bool seams : {false, true}) {
        CPainter painter;
        painter.Court(10, seams);
        painter.Cell(76, 15, 0xFFFFFF);
        const CCourtLook look = LookAtCourt(painter.Picture(), CPainter::grid);
        EXPECT_EQ(look.padTop, 10);
        EXPECT_EQ(look.computerPadTop, 12);
        ASSERT_EQ(look.padPixels.size(), 60u);
        EXPECT_EQ(LongestRun(look.padPixels, EColour::brightWhite), seams ? 14 : 60);
        ASSERT_EQ(look.wallPixels.size(), 483u);
        EXPECT_EQ(LongestRun(look.wallPixels, EColour::blue), 483) << "the seam runs along the wall's top, not across it";
        ASSERT_EQ(look.barPixels.size(), 30u);
        EXPECT_EQ(LongestRun(look.barPixels, EColour::blue), seams ? 14 : 30);
        EXPECT_EQ(look.cursor.shape, ECursor::block);
    }
}

// A column whose white cells are not four in a row, or are more, holds no pad.
TEST(CourtPicture, FindsNoPadWhereNoFourCellsStandInARow)
{
    for (const std::vector<int>& rows : {std::vector<int>{}, {3, 4, 5}, {3, 4, 5, 7}, {3, 4, 5, 6, 7}}) {
        CPainter painter;
        for (const int row : rows)
            painter.Cell(5, row, 0xFFFFFF);
        const CCourtLook look = LookAtCourt(painter.Picture(), CPainter::grid);
        EXPECT_EQ(look.padTop, -1) << testing::PrintToString(rows);
        EXPECT_TRUE(look.padPixels.empty());
        EXPECT_EQ(WhiteRows(painter.Picture(), CPainter::grid, 5), rows);
    }
}

TEST(CourtPicture, ShowsTheCourtOnceTheWallIsThereAndNoBox)
{
    CPainter painter;
    EXPECT_FALSE(ShowsCourt(painter.Picture(), CPainter::grid));
    painter.Court(10);
    EXPECT_TRUE(ShowsCourt(painter.Picture(), CPainter::grid));
    painter.Cell(40, 12, 0xCD0000);
    EXPECT_FALSE(ShowsCourt(painter.Picture(), CPainter::grid)) << "a message box's red";
}

// Pictures are taken until two in a row show the court with the pads and the cursor alike; a
// ball that moves between them does not matter, a picture without the court starts anew.
TEST(CourtPicture, WaitsForTwoPicturesAlikeInThePadsColumns)
{
    const auto court = [](int padTop, int ballX) {
        CPainter painter;
        painter.Court(padTop);
        painter.Cell(ballX, 5, 0xFFFFFF);
        return painter.Picture();
    };
    const std::vector<CPicture> shown{CPainter().Picture(), court(8, 20),  court(9, 21),  court(10, 22),
                                      CPainter().Picture(), court(10, 23), court(10, 24), court(10, 25)};
    std::size_t taken = 0;
    const auto shoot = [&] { return shown[std::min(taken++, shown.size() - 1)]; };
    const auto grid = [](const CPicture& picture) { return GridOf(picture, 2, 80, 25); };
    EXPECT_EQ(WaitForSteadyCourt(shoot, grid), shown[6]);
    EXPECT_EQ(taken, 7u);
}

TEST(CourtPicture, GivesTheLastPictureWhereNoneIsSteady)
{
    int padTop = 0;
    const auto shoot = [&] {
        CPainter painter;
        painter.Court(padTop++ % 18);
        return painter.Picture();
    };
    const auto grid = [](const CPicture& picture) { return GridOf(picture, 2, 80, 25); };
    const CPicture last = WaitForSteadyCourt(shoot, grid, std::chrono::milliseconds(300));
    EXPECT_EQ(LookAtCourt(last, CPainter::grid).padTop, (padTop - 1) % 18);
    EXPECT_GE(padTop, 2);
}
