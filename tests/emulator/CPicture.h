#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// A picture of a window as a screenshot gives it: 8-bit RGB pixels, row after row, each as
// 0xRRGGBB. Every emulator draws the game's four colours in shades of its own, and glyphs with
// smoothed edges, so the tests judge a pixel by its colour class, never by its exact value.
class CPicture {
public:
    CPicture() = default;
    CPicture(int width, int height, std::vector<std::uint32_t> pixels);
    // A binary PPM (P6) of 8-bit samples, as ImageMagick writes one with `-depth 8 ppm:-`; an
    // empty picture where the bytes are not one.
    static CPicture FromPpm(std::string_view ppm);

    int Width() const { return width; }
    int Height() const { return height; }
    bool Empty() const { return pixels.empty(); }
    // Outside the picture, black.
    std::uint32_t At(int x, int y) const;

    bool operator==(const CPicture&) const = default;

private:
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// The colours the game draws in, each within 0x30 of its class's own on every channel: bright
// white #ffffff, blue #0000dd (xterm and st draw #0000ee, rxvt-unicode #0000cd), red #dd0000
// (#cd0000 everywhere), black; a glyph's smoothed edge, a grey cursor, anything else is `other`.
enum class EColour { black, blue, red, brightWhite, other };
EColour ClassOf(std::uint32_t rgb);
// "black", "blue", "red", "white" or "other".
const char* ColourName(EColour colour);

// Where the cells of a terminal lie in its window's picture: `border` pixels round columns and
// rows of cells of one size.
struct CCellGrid {
    int border = 0;
    int cellWidth = 0;
    int cellHeight = 0;

    int Left(int column) const { return border + column * cellWidth; }
    int Top(int row) const { return border + row * cellHeight; }
    // The pixel column and row through the middle of a cell.
    int MiddleX(int column) const { return Left(column) + cellWidth / 2; }
    int MiddleY(int row) const { return Top(row) + cellHeight / 2; }
};
// The grid of a picture that holds `columns` x `rows` cells inside a border of `border`
// pixels exactly; none where its size does not divide so.
std::optional<CCellGrid> GridOf(const CPicture& picture, int border, int columns, int rows);

// The colour classes of the pixels down column `x` from row `top` to `bottom` (not included),
// and across row `y` from column `left` to `right` (not included).
std::vector<EColour> ColoursDown(const CPicture& picture, int x, int top, int bottom);
std::vector<EColour> ColoursAcross(const CPicture& picture, int y, int left, int right);
// The length of the longest run of `colour` among them.
int LongestRun(const std::vector<EColour>& colours, EColour colour);
// The runs as text, for a failure message: "white 14, other 1, white 14".
std::string Runs(const std::vector<EColour>& colours);

// How a cell shows the cursor, from its pixels, on a cell that is black where no cursor is: a
// block fills (or inverts) nearly all of it, an underline lights a few rows at its foot across
// most of its width, nothing lit is no cursor; anything else (a hollow box, a bar) is `other`.
enum class ECursor { none, block, underline, other };
// "none", "block", "underline" or "other".
std::ostream& operator<<(std::ostream& stream, ECursor shape);
struct CCursorLook {
    ECursor shape = ECursor::none;
    // The cell's pixel rows, from the top, that hold a lit (not black) pixel.
    std::vector<int> litRows;
};
CCursorLook CursorIn(const CPicture& picture, const CCellGrid& grid, int column, int row);
// The shape and the lit rows, for a message: "underline, 2 of 15 rows lit from row 13".
std::string Describe(const CCursorLook& look, const CCellGrid& grid);
