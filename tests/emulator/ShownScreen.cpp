/*
 * Compares a captured screen with what the game should draw and reports each difference as a line
 * of text, so an empty list means the picture matches. The court check and the box check both
 * build on the same two steps, one for a single cell and one for a run of text, which append to a
 * shared fault list and carry on, so one pass collects the differences. Cells are read through a
 * lookup that yields a blank outside the screen, so a short or empty capture produces faults
 * instead of a bad access.
 */
#include "ShownScreen.h"

namespace {

std::string Describe(int x, int y, const CShownCell& cell)
{
    return std::string("(") + std::to_string(x) + "," + std::to_string(y) + ") '" + cell.character + "' colours " +
           std::to_string(cell.foreground) + " on " + std::to_string(cell.background);
}

// The cell's character and its colours; a blank cell's foreground cannot be seen, and its
// background is checked where the emulator tells it.
void ExpectCell(const CShownScreen& screen, int x, int y, const std::string& character, int foreground, int background,
                std::vector<std::string>& faults)
{
    const CShownCell& cell = At(screen, x, y);
    const bool blank = character == " ";
    // A blank without known colours passes wherever a blank is expected, and that includes cells
    // beyond the edge of the capture.
    if (cell.character != character || (!blank && cell.foreground != foreground) ||
        ((!blank || cell.coloured) && cell.background != background))
        faults.push_back(Describe(x, y, cell) + ", expected '" + character + "' " + std::to_string(foreground) +
                         " on " + std::to_string(background));
}

// A text written in a colour: its characters in place and in that colour.
void ExpectText(const CShownScreen& screen, int x, int y, const std::string& text, int foreground, int background,
                std::vector<std::string>& faults)
{
    // The byte count serves as the cell count, so the expected text must be ASCII, one byte to a
    // cell.
    const std::string shown = Text(screen, x, y, static_cast<int>(text.size()));
    if (shown != text) {
        // A wrong text gives one fault for the whole run and skips the colours, which would only
        // repeat it cell by cell.
        faults.push_back(std::string("at (") + std::to_string(x) + "," + std::to_string(y) + ") '" + shown + "', expected '" + text + "'");
        return;
    }
    for (int i = 0; i < static_cast<int>(text.size()); ++i)
        ExpectCell(screen, x + i, y, text.substr(static_cast<std::size_t>(i), 1), foreground, background, faults);
}

// A row of the status bar, columns 6 to 74: solid blue cells, and from column 7 on the status
// texts, bright white on blue, on red from column 32 of row 23 (the computer's score and the
// cheat field).
void ExpectStatusRow(const CShownScreen& screen, int y, std::vector<std::string>& faults)
{
    for (int x = 6; x <= 74; ++x) {
        const CShownCell& cell = At(screen, x, y);
        // A solid block shows only its foreground, hence blue on black here, while text shows blue
        // or red as its background. In the last branch the cell's own character is passed as the
        // expected one, so only colours can fail there; the wording is left to CourtFaults.
        if (cell.character == solidBlock)
            ExpectCell(screen, x, y, solidBlock, ansi::blue, ansi::black, faults);
        else if (x == 6)
            faults.push_back(Describe(x, y, cell) + ", expected a solid blue cell");
        else
            ExpectCell(screen, x, y, cell.character, ansi::brightWhite, y == 23 && x >= 32 ? ansi::red : ansi::blue, faults);
    }
}

}  // namespace

// The result refers into the screen or to the static blank, so it must not be kept longer than the
// screen.
const CShownCell& At(const CShownScreen& screen, int x, int y)
{
    static const CShownCell blank{" ", -1, -1, false};
    if (y < 0 || y >= static_cast<int>(screen.size()))
        return blank;
    const auto& row = screen[static_cast<std::size_t>(y)];
    // The width is checked for each row, since rows may differ in length.
    return x >= 0 && x < static_cast<int>(row.size()) ? row[static_cast<std::size_t>(x)] : blank;
}

// The length counts cells, not bytes: a frame glyph adds three bytes of UTF-8, and cells past the
// right edge add spaces.
std::string Text(const CShownScreen& screen, int x, int y, int length)
{
    std::string text;
    for (int i = 0; i < length; ++i)
        text += At(screen, x + i, y).character;
    return text;
}

std::vector<std::string> TextRows(const CShownScreen& screen)
{
    std::vector<std::string> rows;
    for (int y = 0; y < static_cast<int>(screen.size()); ++y)
        rows.push_back(Text(screen, 0, y, 80));
    return rows;
}

std::string Picture(const CShownScreen& screen)
{
    std::string picture;
    for (const std::string& row : TextRows(screen))
        picture += row + "\n";
    return picture;
}

// Works from the characters alone; colours play no part in the status.
CStatus ReadStatus(const CShownScreen& screen) { return ReadStatus(TextRows(screen)); }

// An empty screen gives 77 faults: 69 cells of the top row, column 6 of both status rows, and the
// six texts.
std::vector<std::string> CourtFaults(const CShownScreen& screen)
{
    std::vector<std::string> faults;
    for (int x = 6; x <= 74; ++x)
        ExpectCell(screen, x, 0, solidBlock, ansi::blue, ansi::black, faults);
    ExpectStatusRow(screen, 22, faults);
    ExpectStatusRow(screen, 23, faults);
    // Elsewhere blanks on black, but for the ball and the pads.
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x) {
            const bool court = (y == 0 || y == 22 || y == 23) && x >= 6 && x <= 74;
            // The place of a white block is not checked, so the ball and pads may be anywhere
            // outside the blue rows, or absent.
            if (!court && At(screen, x, y).character == solidBlock)
                ExpectCell(screen, x, y, solidBlock, ansi::brightWhite, ansi::black, faults);
            else if (!court)
                ExpectCell(screen, x, y, " ", ansi::brightWhite, ansi::black, faults);
        }
    // These pin the fixed labels and stop before the parts that change: "cheat o" fits both on and
    // off.
    ExpectText(screen, 7, 22, "ball  X=", ansi::brightWhite, ansi::blue, faults);
    ExpectText(screen, 7, 23, "pad   X=5,Y=", ansi::brightWhite, ansi::blue, faults);
    ExpectText(screen, 32, 22, "Your Score:       ", ansi::brightWhite, ansi::blue, faults);
    ExpectText(screen, 32, 23, "Computers Score:  ", ansi::brightWhite, ansi::red, faults);
    ExpectText(screen, 62, 22, "<F1> Help", ansi::brightWhite, ansi::blue, faults);
    ExpectText(screen, 62, 23, "cheat o", ansi::brightWhite, ansi::red, faults);
    return faults;
}

// Positions are screen columns and rows, and the wording is compared exactly, odd spelling and
// double spaces included.
const CBox introBox{"Player vs. Computer",
                    {{15, 10, "The Cheat' pad will track  ball movement' is enabled"},
                     {15, 11, "press <TAB> to enable or disable the cheat."},
                     {15, 13, "press press space to continue"}}};

const CBox helpBox{"Bivo Game, Player vs Computer",
                   {{18, 10, "Controls  "},
                    {18, 11, "<LEFT>   move pad left"},
                    {18, 12, "<RIGHT> move pad right"},
                    {18, 13, "<TAB>  cheat mode ON/OFF"},
                    {18, 15, "press any key to continue"}}};

namespace {
// The edges are inclusive, which leaves an interior of columns 11 to 69 and rows 9 to 15.
constexpr int boxLeft = 10, boxTop = 8, boxRight = 70, boxBottom = 16, titleX = 16;
}

std::vector<std::string> BoxFaults(const CShownScreen& screen, const CBox& box)
{
    std::vector<std::string> faults;
    const int white = ansi::brightWhite, red = ansi::red;
    ExpectCell(screen, boxLeft, boxTop, "\u2554", white, red, faults);
    ExpectCell(screen, boxRight, boxTop, "\u2557", white, red, faults);
    ExpectCell(screen, boxLeft, boxBottom, "\u255a", white, red, faults);
    ExpectCell(screen, boxRight, boxBottom, "\u255d", white, red, faults);
    const int titleEnd = titleX + static_cast<int>(box.title.size());
    for (int x = boxLeft + 1; x < boxRight; ++x) {
        // The title interrupts the top edge: 19 characters from column 16 take columns 16 to 34,
        // and the double line resumes at 35.
        if (x < titleX || x >= titleEnd)
            ExpectCell(screen, x, boxTop, "\u2550", white, red, faults);
        ExpectCell(screen, x, boxBottom, "\u2550", white, red, faults);
    }
    for (int y = boxTop + 1; y < boxBottom; ++y) {
        ExpectCell(screen, boxLeft, y, "\u2551", white, red, faults);
        ExpectCell(screen, boxRight, y, "\u2551", white, red, faults);
    }
    ExpectText(screen, titleX, boxTop, box.title, white, red, faults);
    // Seven rows of 59 blanks, overwritten by the box's lines: one at (15, 10) goes into row 1 at
    // offset 4. Lines must lie within the interior, as the row index is unchecked.
    std::vector<std::string> inside(boxBottom - boxTop - 1, std::string(boxRight - boxLeft - 1, ' '));
    for (const CBoxText& line : box.lines)
        inside[static_cast<std::size_t>(line.y - boxTop - 1)].replace(static_cast<std::size_t>(line.x - boxLeft - 1), line.text.size(), line.text);
    // Whole rows are compared, so anything left over between or beside the lines is a fault too.
    for (int y = boxTop + 1; y < boxBottom; ++y)
        ExpectText(screen, boxLeft + 1, y, inside[static_cast<std::size_t>(y - boxTop - 1)], white, red, faults);
    return faults;
}

// One corner or the title is enough, so a partly erased box still counts as shown. The corners are
// the same for each box; only the title tells them apart.
bool BoxShown(const CShownScreen& screen, const CBox& box)
{
    return At(screen, boxLeft, boxTop).character == "\u2554" || At(screen, boxRight, boxTop).character == "\u2557" ||
           At(screen, boxLeft, boxBottom).character == "\u255a" || At(screen, boxRight, boxBottom).character == "\u255d" ||
           Text(screen, titleX, boxTop, static_cast<int>(box.title.size())) == box.title;
}
