/*
 * Turns the bytes of a binary PPM into packed 0xRRGGBB pixels and reduces them to colour classes
 * that can be counted, compared and printed. The strip functions read pixels through `At`, which
 * answers outside the picture too, and class them with `ClassOf`; run lengths and the cursor's
 * shape are worked out from the classes alone. `GridOf` supplies the cell geometry that `CursorIn`
 * and other callers turn into pixel ranges. Nothing here changes a picture once it is built.
 */
#include "CPicture.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace {

// Small enough that no two classes overlap: blue reaches down to 0xAD on its own channel, while
// black ends at 0x30 there. The order of the tests in `ClassOf` therefore does not matter.
constexpr int tolerance = 0x30;

int Channel(std::uint32_t rgb, int shift)
{
    return static_cast<int>((rgb >> shift) & 0xFF);
}

bool Near(std::uint32_t rgb, std::uint32_t reference)
{
    for (const int shift : {16, 8, 0})
        if (std::abs(Channel(rgb, shift) - Channel(reference, shift)) > tolerance)
            return false;
    return true;
}

// Reads the next number of a PPM header, after white space and comments; -1 where there is none.
int HeaderNumber(std::string_view ppm, std::size_t& at)
{
    // Loops because comments and white space may alternate before a number.
    for (;;) {
        while (at < ppm.size() && std::isspace(static_cast<unsigned char>(ppm[at])))
            ++at;
        if (at >= ppm.size() || ppm[at] != '#')
            break;
        // Leaves `at` on the newline, which the next round skips as white space. A comment without
        // one sets `at` to npos, which ends the loop and gives -1.
        at = ppm.find('\n', at);
    }
    int number = -1;
    // -1 counts as 0 at the first digit: "80" goes from -1 to 8 to 80. `at` stops on the first
    // character after the number.
    for (; at < ppm.size() && std::isdigit(static_cast<unsigned char>(ppm[at])); ++at)
        number = std::max(number, 0) * 10 + (ppm[at] - '0');
    return number;
}

}  // namespace

CPicture::CPicture(int pictureWidth, int pictureHeight, std::vector<std::uint32_t> rgb)
    : width(pictureWidth), height(pictureHeight), pixels(std::move(rgb))
{
}

CPicture CPicture::FromPpm(std::string_view ppm)
{
    if (ppm.substr(0, 2) != "P6")
        return {};
    std::size_t at = 2;
    const int width = HeaderNumber(ppm, at);
    const int height = HeaderNumber(ppm, at);
    const int maximum = HeaderNumber(ppm, at);
    // One white space character ends the header.
    ++at;
    // A missing number comes back as -1, so it makes the count 0 and the picture is refused.
    const std::size_t count = width > 0 && height > 0 ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) : 0;
    // `at` is compared with the size before the subtraction, which is unsigned and would wrap
    // round. A 2x1 picture needs 6 bytes after the header; extra bytes are ignored.
    if (count == 0 || maximum != 255 || at > ppm.size() || ppm.size() - at < count * 3)
        return {};
    std::vector<std::uint32_t> pixels(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto sample = [&](std::size_t channel) {
            // Through unsigned char first: where char is signed, 0xFF would otherwise widen to
            // 0xFFFFFFFF and spill into the other channels.
            return static_cast<std::uint32_t>(static_cast<unsigned char>(ppm[at + i * 3 + channel]));
        };
        pixels[i] = sample(0) << 16 | sample(1) << 8 | sample(2);
    }
    return CPicture(width, height, std::move(pixels));
}

std::uint32_t CPicture::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
}

EColour ClassOf(std::uint32_t rgb)
{
    if (Near(rgb, 0x000000))
        return EColour::black;
    if (Near(rgb, 0x0000DD))
        return EColour::blue;
    if (Near(rgb, 0xDD0000))
        return EColour::red;
    if (Near(rgb, 0xFFFFFF))
        return EColour::brightWhite;
    return EColour::other;
}

const char* ColourName(EColour colour)
{
    switch (colour) {
    case EColour::black:
        return "black";
    case EColour::blue:
        return "blue";
    case EColour::red:
        return "red";
    case EColour::brightWhite:
        return "white";
    case EColour::other:
        break;
    }
    return "other";
}

// For 80 columns and a border of 2, a width of 724 leaves 720 and gives cells 9 wide; 725 gives
// none. `columns` and `rows` are divisors and must not be 0.
std::optional<CCellGrid> GridOf(const CPicture& picture, int border, int columns, int rows)
{
    const int width = picture.Width() - 2 * border;
    const int height = picture.Height() - 2 * border;
    if (width <= 0 || height <= 0 || width % columns != 0 || height % rows != 0)
        return std::nullopt;
    return CCellGrid{border, width / columns, height / rows};
}

std::vector<EColour> ColoursDown(const CPicture& picture, int x, int top, int bottom)
{
    std::vector<EColour> colours;
    for (int y = top; y < bottom; ++y)
        colours.push_back(ClassOf(picture.At(x, y)));
    return colours;
}

std::vector<EColour> ColoursAcross(const CPicture& picture, int y, int left, int right)
{
    std::vector<EColour> colours;
    for (int x = left; x < right; ++x)
        colours.push_back(ClassOf(picture.At(x, y)));
    return colours;
}

int LongestRun(const std::vector<EColour>& colours, EColour colour)
{
    int longest = 0;
    int run = 0;
    for (const EColour each : colours) {
        // Any other colour sets the run back to 0, so runs are never added together; an empty
        // strip gives 0.
        run = each == colour ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

std::string Runs(const std::vector<EColour>& colours)
{
    std::ostringstream text;
    for (std::size_t start = 0, end; start < colours.size(); start = end) {
        // The inner loop starts at `start` itself, which equals itself, so every run is at least 1
        // long and the outer loop moves on.
        for (end = start; end < colours.size() && colours[end] == colours[start]; ++end) {
        }
        text << (start == 0 ? "" : ", ") << ColourName(colours[start]) << " " << end - start;
    }
    return text.str();
}

CCursorLook CursorIn(const CPicture& picture, const CCellGrid& grid, int column, int row)
{
    CCursorLook look;
    int lit = 0;
    int widestRow = 0;
    for (int y = 0; y < grid.cellHeight; ++y) {
        const std::vector<EColour> colours = ColoursAcross(picture, grid.Top(row) + y, grid.Left(column), grid.Left(column + 1));
        // Smoothed or grey pixels count as lit, since only the black class is left out.
        const int litHere =
            static_cast<int>(std::count_if(colours.begin(), colours.end(), [](EColour each) { return each != EColour::black; }));
        if (litHere > 0)
            look.litRows.push_back(y);
        lit += litHere;
        widestRow = std::max(widestRow, litHere);
    }
    // An underline stands in the lowest quarter of the cell.
    const int footTop = grid.cellHeight - std::max(1, grid.cellHeight / 4);
    // The empty case comes first because `front()` needs an element. In a 9x15 cell a block needs
    // all 15 rows and at least 102 of 135 pixels; an underline starts at row 12 or lower and has a
    // row with 5 or more lit. A one-pixel hollow box lights every row but only 44 pixels, so it is
    // `other`.
    if (look.litRows.empty())
        look.shape = ECursor::none;
    else if (static_cast<int>(look.litRows.size()) == grid.cellHeight && lit * 4 >= grid.cellWidth * grid.cellHeight * 3)
        look.shape = ECursor::block;
    else if (look.litRows.front() >= footTop && widestRow * 2 >= grid.cellWidth)
        look.shape = ECursor::underline;
    else
        look.shape = ECursor::other;
    return look;
}

std::ostream& operator<<(std::ostream& stream, ECursor shape)
{
    // Indexed by the enumerator's value, so the names must stay in the order in which `ECursor`
    // declares them.
    static const char* const names[] = {"none", "block", "underline", "other"};
    return stream << names[static_cast<int>(shape)];
}

std::string Describe(const CCursorLook& look, const CCellGrid& grid)
{
    std::ostringstream text;
    text << look.shape << ", " << look.litRows.size() << " of " << grid.cellHeight << " rows lit";
    if (!look.litRows.empty())
        text << " from row " << look.litRows.front();
    return text.str();
}
