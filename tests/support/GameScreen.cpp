/*
 * Reads the game's picture back from a terminal's screen and compares it, cell by cell, with what
 * the game should have drawn at its fixed places. The readers give -1, an empty list or null for
 * what is not there, so they can also be used on a screen that is only partly drawn. The checks
 * pass one CFaults through their steps, which gathers every mismatch before it becomes a gtest
 * result, so one failure tells all that is wrong. ShowsFrame builds on the court check and on
 * ReadStatus. The screen is only read, and no state is kept between calls.
 */
#include "GameScreen.h"

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <string>
#include <tuple>

// The texts are compared character by character, so their odd spelling and double spaces have to
// stay as the game writes them. The last line is empty, so CursorAfter gives its own place, (18,
// 14).
const CBox introBox{"Player vs. Computer",
                    {{15, 10, "The Cheat' pad will track  ball movement' is enabled"},
                     {15, 11, "press <TAB> to enable or disable the cheat."},
                     {15, 13, "press press space to continue"},
                     {18, 14, ""},
                     {18, 14, ""}}};

// Its last line has text, 25 characters from column 18, so the cursor ends at (43, 15) and not at
// the start of a line.
const CBox helpBox{"Bivo Game, Player vs Computer",
                   {{18, 10, "Controls  "},
                    {18, 11, "<LEFT>   move pad left"},
                    {18, 12, "<RIGHT> move pad right"},
                    {18, 13, "<TAB>  cheat mode ON/OFF"},
                    {18, 15, "press any key to continue"}}};

const CBox missedBox{"You missed",
                     {{18, 10, "  "},
                      {18, 11, "The ball has missed the paddle"},
                      {18, 12, "press press space to continue"},
                      {18, 13, ""},
                      {18, 14, ""}}};

namespace {

constexpr char32_t solid = U'\u2588';
// The frame lies on these columns and rows themselves, which leaves 59 columns (11 to 69) and 7
// rows (9 to 15) inside it.
constexpr int boxLeft = 10, boxTop = 8, boxRight = 70, boxBottom = 16, titleX = 16;

// Collects the faults found on a screen and tells them with the screen itself.
class CFaults {
public:
    // Only a reference to the screen is kept, so the screen must outlive this object.
    explicit CFaults(const CVtScreen& shown) : screen(shown) {}

    void Add(const std::string& fault) { faults.push_back(fault); }

    // Checks the cell as drawn in those colours; a blank by its background only.
    void Cell(int x, int y, char32_t character, int foreground, int background)
    {
        const CVtScreen::CCell& shown = screen.At(x, y);
        const CVtScreen::CCell drawn{character, foreground, background, true};
        if (Looks(shown, drawn))
            return;
        std::ostringstream fault;
        fault << "(" << x << ", " << y << ") shows " << Describe(shown) << ", not " << Describe(drawn);
        Add(fault.str());
    }

    // The text is turned into UTF-32 first, so that each character, and not each byte, moves one
    // column to the right. Nothing wraps at the right edge.
    void Text(int x, int y, std::string_view text, int foreground, int background)
    {
        const std::u32string characters = Utf32(text);
        for (std::size_t i = 0; i < characters.size(); ++i)
            Cell(x + static_cast<int>(i), y, characters[i], foreground, background);
    }

    // Only the first 20 faults are written out, so that a wholly wrong screen does not flood the
    // log: 23 faults give 20 lines and "and 3 more". The picture of the screen follows in any
    // case.
    testing::AssertionResult Result() const
    {
        if (faults.empty())
            return testing::AssertionSuccess();
        constexpr std::size_t told = 20;
        testing::AssertionResult result = testing::AssertionFailure();
        for (std::size_t i = 0; i < faults.size() && i < told; ++i)
            result << faults[i] << "\n";
        if (faults.size() > told)
            result << "and " << faults.size() - told << " more\n";
        return result << screen.Picture();
    }

private:
    static std::string Describe(const CVtScreen::CCell& cell)
    {
        std::ostringstream text;
        text << "'" << Utf8(cell.character) << "' in ";
        if (cell.coloured)
            text << cell.foreground << " on " << cell.background;
        else
            text << "unknown colours";
        return text.str();
    }

    const CVtScreen& screen;
    std::vector<std::string> faults;
};

bool OnCourt(int x, int y)
{
    return x >= 6 && x <= 74 && (y == 0 || y == 22 || y == 23);
}

// A cell shows a solid cell of the colour: one colour all over, that one.
bool ShowsSolid(const CVtScreen::CCell& cell, int colour)
{
    // The fill colour is asked for only once the cell is known to have a single colour, and that
    // colour to be known.
    return cell.Fills() && cell.coloured && cell.Fill() == colour;
}

// Counts no solid cells and looks at no shape: a bright white one passes wherever it is off the
// court. The size is fixed at 80x25, whatever the screen's own size.
void CheckBallAndPadsOnly(const CVtScreen& screen, CFaults& faults)
{
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x)
            if (!OnCourt(x, y) && !ShowsSolid(screen.At(x, y), ansi::brightWhite))
                faults.Cell(x, y, U' ', ansi::brightWhite, ansi::black);
}

void CheckCourt(const CVtScreen& screen, CFaults& faults)
{
    for (int x = 6; x <= 74; ++x)
        faults.Cell(x, 0, solid, ansi::blue, ansi::black);
    // The status bar: solid blue cells, and over columns 7 to 72 the status texts, bright white
    // on blue, on red from column 32 of row 23 (the computer's score and the cheat field).
    for (const int y : {22, 23})
        for (int x = 6; x <= 74; ++x) {
            // What a status text says is not known here, so the cell's own character is taken as
            // the expected one and only its colours are tested. On row 23 a character in column 31
            // must be on blue, one in column 32 on red. Columns 6, 73 and 74 lie outside the texts
            // and must be solid.
            const CVtScreen::CCell& cell = screen.At(x, y);
            if (ShowsSolid(cell, ansi::blue) || x == 6 || x > 72)
                faults.Cell(x, y, solid, ansi::blue, ansi::black);
            else
                faults.Cell(x, y, cell.character, ansi::brightWhite, y == 23 && x >= 32 ? ansi::red : ansi::blue);
        }
    faults.Text(62, 22, "<F1> Help", ansi::brightWhite, ansi::blue);
    // "cheat on" and "cheat off" share these seven characters, so the check passes in either mode.
    faults.Text(62, 23, "cheat o", ansi::brightWhite, ansi::red);
    CheckBallAndPadsOnly(screen, faults);
}

// Reads the number right after `label` from `at` on and moves `at` behind it; -1 where the
// label or the number is not there.
int NumberAfter(const std::string& text, std::string_view label, std::size_t& at)
{
    // compare throws when its start lies beyond the end of the text, so that case is sorted out
    // first. A missing label leaves `at` where it was.
    if (at > text.size() || text.compare(at, label.size(), label) != 0)
        return -1;
    at += label.size();
    const std::size_t start = at;
    // isdigit is undefined for negative values, which a plain char of a UTF-8 text can have; hence
    // the cast.
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
        ++at;
    // A label with no digit behind it gives -1 too, and so does a negative number, as the minus
    // sign is no digit.
    return at > start ? std::stoi(text.substr(start, at - start)) : -1;
}

// Reads the two numbers of a field such as "ball  X=15,Y=5"; -1 for each that is not there.
std::pair<int, int> ReadPair(const std::string& text, std::string_view first, std::string_view second)
{
    // Both reads share `at`: in "ball  X=15,Y=5" the first label ends at 8, the number 15 at 10,
    // and ",Y=" is then looked for exactly there. Without a first number the second is not tried.
    std::size_t at = 0;
    const int x = NumberAfter(text, first, at);
    return {x, x < 0 ? -1 : NumberAfter(text, second, at)};
}

}  // namespace

std::string Solid(int count)
{
    std::string blocks;
    for (int i = 0; i < count; ++i)
        blocks += "\u2588";
    return blocks;
}

CStatus ReadStatus(const CVtScreen& screen)
{
    CStatus status;
    // Row 23 is read below, so a lower screen gives the defaults: -1 for each number and an empty
    // cheat field.
    if (screen.Rows() < 24)
        return status;
    std::tie(status.ballX, status.ballY) = ReadPair(screen.Text(7, 22, 20), "ball  X=", ",Y=");
    std::tie(status.padX, status.padY) = ReadPair(screen.Text(7, 23, 20), "pad   X=", ",Y=");
    std::size_t at = 0;
    status.playerScore = NumberAfter(screen.Text(32, 22, 25), "Your Score:       ", at);
    // The first read has moved `at` behind its number, and the next text starts anew. Both labels
    // are 18 characters long, so both scores begin in column 50.
    at = 0;
    status.computerScore = NumberAfter(screen.Text(32, 23, 25), "Computers Score:  ", at);
    // Read cell by cell because a solid cell may be shown as a space: its colour tells it from a
    // blank within the text, and it is put down as a block either way.
    for (int x = 62; x < 73; ++x)
        status.cheat += ShowsSolid(screen.At(x, 23), ansi::blue) ? Solid(1) : Utf8(screen.At(x, 23).character);
    return status;
}

std::vector<int> SolidRows(const CVtScreen& screen, int column)
{
    std::vector<int> found;
    for (int y = 0; y < screen.Rows(); ++y)
        if (ShowsSolid(screen.At(column, y), ansi::brightWhite))
            found.push_back(y);
    return found;
}

int PadTop(const CVtScreen& screen, int column)
{
    const std::vector<int> rows = SolidRows(screen, column);
    // The rows come in rising order without duplicates, so four of them with the last three below
    // the first must be adjacent: 9, 10, 11, 12 gives 9, while 9, 10, 11, 13 gives -1. A ball in
    // the same column makes a fifth row and gives -1 as well.
    return rows.size() == 4 && rows[3] == rows[0] + 3 ? rows[0] : -1;
}

std::vector<std::pair<int, int>> BallCells(const CVtScreen& screen)
{
    std::vector<std::pair<int, int>> cells;
    for (int y = 0; y < screen.Rows(); ++y)
        for (int x = 6; x <= 76; ++x)
            if (x != 75 && ShowsSolid(screen.At(x, y), ansi::brightWhite))
                cells.emplace_back(x, y);
    return cells;
}

std::pair<int, int> CursorAfter(const CBox& box)
{
    // The box needs at least one line. The byte count serves as the width because the boxes' texts
    // are plain ASCII.
    const CBoxLine& last = box.lines.back();
    return {last.x + static_cast<int>(last.text.size()), last.y};
}

// Compares just as many cells as each text has, so what stands beside it does not matter. With
// `scrolled` 3 the title is looked for in row 5 instead of 8. The result points to one of the
// three global boxes, so callers can compare addresses.
const CBox* ShownBox(const CVtScreen& screen, int scrolled)
{
    for (const CBox* box : {&introBox, &helpBox, &missedBox}) {
        bool shown = screen.Text(titleX, boxTop - scrolled, static_cast<int>(box->title.size())) == box->title;
        for (const CBoxLine& line : box->lines)
            shown = shown && screen.Text(line.x, line.y - scrolled, static_cast<int>(line.text.size())) == line.text;
        if (shown)
            return box;
    }
    return nullptr;
}

testing::AssertionResult ShowsBox(const CVtScreen& screen, const CBox& box)
{
    CFaults faults(screen);
    const int white = ansi::brightWhite, red = ansi::red;
    faults.Cell(boxLeft, boxTop, U'\u2554', white, red);
    faults.Cell(boxRight, boxTop, U'\u2557', white, red);
    faults.Cell(boxLeft, boxBottom, U'\u255a', white, red);
    faults.Cell(boxRight, boxBottom, U'\u255d', white, red);
    const int titleEnd = titleX + static_cast<int>(box.title.size());
    for (int x = boxLeft + 1; x < boxRight; ++x) {
        // The title replaces part of the top edge: the introduction's 19 characters take columns
        // 16 to 34, and the double line goes on from 35.
        if (x < titleX || x >= titleEnd)
            faults.Cell(x, boxTop, U'\u2550', white, red);
        faults.Cell(x, boxBottom, U'\u2550', white, red);
    }
    for (int y = boxTop + 1; y < boxBottom; ++y) {
        faults.Cell(boxLeft, y, U'\u2551', white, red);
        faults.Cell(boxRight, y, U'\u2551', white, red);
    }
    faults.Text(titleX, boxTop, box.title, white, red);
    // The inside is first put together as 7 rows of 59 blanks with the lines laid over them, so
    // that the blanks around the text are checked too. A line at (15, 10) goes to row 1, position
    // 4. Each line must lie within the frame, or the indexes leave the rows.
    std::vector<std::string> inside(boxBottom - boxTop - 1, std::string(boxRight - boxLeft - 1, ' '));
    for (const CBoxLine& line : box.lines)
        inside[static_cast<std::size_t>(line.y - boxTop - 1)].replace(static_cast<std::size_t>(line.x - boxLeft - 1),
                                                                      line.text.size(), line.text);
    for (int y = boxTop + 1; y < boxBottom; ++y)
        faults.Text(boxLeft + 1, y, inside[static_cast<std::size_t>(y - boxTop - 1)], white, red);
    return faults.Result();
}

testing::AssertionResult ShowsSizeNotice(const CVtScreen& screen)
{
    const std::string notice =
        "The game needs 80x25; this terminal is " + std::to_string(screen.Columns()) + "x" + std::to_string(screen.Rows()) + ".";
    std::string shown;
    int first = -1;
    int last = -1;
    for (int y = 0; y < screen.Rows(); ++y) {
        std::string row = screen.Row(y);
        const std::size_t start = row.find_first_not_of(' ');
        if (start == std::string::npos)
            continue;
        if (first < 0)
            first = y;
        last = y;
        // Rows are joined by one space, which stands for the space at which the notice was broken,
        // so the result does not depend on the width.
        if (!shown.empty())
            shown += ' ';
        shown += row.substr(start, row.find_last_not_of(' ') + 1 - start);
    }
    // Allows half a row off the centre, as an odd count of lines cannot be centred in an even
    // count of rows: one line in row 4 of 10 gives 8 against 9 and passes, one in row 6 gives 12
    // and fails. A blank screen leaves `first` at -1 and fails.
    const bool middle = first >= 0 && std::abs(first + last - (screen.Rows() - 1)) <= 1;
    if (shown == notice && middle)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "no notice \"" << notice << "\" in the middle rows, but \"" << shown << "\" in rows "
                                       << first << " to " << last << "\n"
                                       << screen.Picture();
}

testing::AssertionResult ShowsText(const CVtScreen& screen, int x, int y, std::string_view text, int foreground, int background)
{
    CFaults faults(screen);
    faults.Text(x, y, text, foreground, background);
    return faults.Result();
}

testing::AssertionResult ShowsBlank(const CVtScreen& screen, int left, int top, int right, int bottom)
{
    CFaults faults(screen);
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            faults.Cell(x, y, U' ', ansi::brightWhite, ansi::black);
    return faults.Result();
}

testing::AssertionResult ShowsOnlyBallAndPads(const CVtScreen& screen)
{
    CFaults faults(screen);
    CheckBallAndPadsOnly(screen, faults);
    return faults.Result();
}

testing::AssertionResult ShowsCourt(const CVtScreen& screen)
{
    CFaults faults(screen);
    CheckCourt(screen, faults);
    return faults.Result();
}

testing::AssertionResult ShowsFrame(const CVtScreen& screen)
{
    CFaults faults(screen);
    CheckCourt(screen, faults);
    faults.Text(7, 22, "ball  X=", ansi::brightWhite, ansi::blue);
    faults.Text(7, 23, "pad   X=5,Y=", ansi::brightWhite, ansi::blue);
    faults.Text(32, 22, "Your Score:       ", ansi::brightWhite, ansi::blue);
    faults.Text(32, 23, "Computers Score:  ", ansi::brightWhite, ansi::red);
    const CStatus status = ReadStatus(screen);
    // padX is not asked for, since the label above already holds its 5. A missing ",Y=" shows up
    // here as a ballY of -1.
    if (status.ballX < 0 || status.ballY < 0 || status.padY < 0 || status.playerScore < 0 || status.computerScore < 0)
        faults.Add("a status field without its number");
    return faults.Result();
}
