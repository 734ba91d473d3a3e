// The real game played in tmux: what it draws, in which colours, and a whole game from the
// introduction box to Esc.
#include "CPaneGame.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace std::chrono_literals;

// Checks the text at (x, y) and its colours; spaces are checked by their background only, as
// a terminal shows them.
void ExpectText(const CCells& cells, int x, int y, const std::string& text, int foreground, int background)
{
    ASSERT_LT(static_cast<std::size_t>(y), cells.size());
    const auto& row = cells[static_cast<std::size_t>(y)];
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t column = static_cast<std::size_t>(x) + i;
        ASSERT_LT(column, row.size());
        const CTmux::CCell& cell = row[column];
        EXPECT_EQ(cell.character, std::string(1, text[i])) << "at (" << column << ", " << y << ") of \"" << text << "\"";
        EXPECT_EQ(cell.background, background) << "at (" << column << ", " << y << ") of \"" << text << "\"";
        if (text[i] != ' ') {
            EXPECT_EQ(cell.foreground, foreground) << "at (" << column << ", " << y << ") of \"" << text << "\"";
        }
    }
}

void ExpectSolid(const CCells& cells, int x, int y, int foreground)
{
    const CTmux::CCell& cell = cells[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
    EXPECT_EQ(cell.character, solidBlock) << "at (" << x << ", " << y << ")";
    EXPECT_EQ(cell.foreground, foreground) << "at (" << x << ", " << y << ")";
    EXPECT_EQ(cell.background, ansi::black) << "at (" << x << ", " << y << ")";
}

// A four-row pad: consecutive rows.
bool IsPad(const std::vector<int>& rows)
{
    return rows.size() == 4 && rows[3] == rows[0] + 3;
}

// The box of the message boxes: double-line frame on columns 10 and 70, rows 8 and 16, the
// title from column 16 of row 8, white on red inside; then its text lines.
void ExpectBox(const CCells& cells, const std::string& title, const std::map<std::pair<int, int>, std::string>& lines)
{
    auto frame = [&](int x, int y, const char* glyph) {
        const CTmux::CCell& cell = cells[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
        EXPECT_EQ(cell.character, glyph) << "frame at (" << x << ", " << y << ")";
        EXPECT_EQ(cell.foreground, ansi::brightWhite) << "frame at (" << x << ", " << y << ")";
        EXPECT_EQ(cell.background, ansi::red) << "frame at (" << x << ", " << y << ")";
    };
    frame(10, 8, "\u2554");
    frame(70, 8, "\u2557");
    frame(10, 16, "\u255a");
    frame(70, 16, "\u255d");
    for (int x = 11; x < 70; ++x) {
        if (x < 16 || x >= 16 + static_cast<int>(title.size()))
            frame(x, 8, "\u2550");
        frame(x, 16, "\u2550");
    }
    for (int y = 9; y < 16; ++y) {
        frame(10, y, "\u2551");
        frame(70, y, "\u2551");
    }
    ExpectText(cells, 16, 8, title, ansi::brightWhite, ansi::red);
    for (int y = 9; y < 16; ++y)
        for (int x = 11; x < 70; ++x) {
            const CTmux::CCell& cell = cells[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            EXPECT_EQ(cell.background, ansi::red) << "fill at (" << x << ", " << y << ")";
        }
    for (const auto& [at, text] : lines)
        ExpectText(cells, at.first, at.second, text, ansi::brightWhite, ansi::red);
}

// Lines a shell prints before the game starts: the introduction box must be drawn over them.
std::string PriorLine(int row)
{
    char label[16];
    std::snprintf(label, sizeof label, "row %02d ", row);
    return label + std::string(72, static_cast<char>('a' + row % 26));
}

std::string PrintPriorLines(int count)
{
    std::string command = "printf '";
    for (int row = 0; row < count; ++row)
        command += PriorLine(row) + "\\n";
    return command + "'";
}

// Where the ball is on its way after a miss: it comes back at (75, 15) moving left and down,
// and turns after rows 1 and 21.
std::map<int, int> PathAfterMiss()
{
    std::map<int, int> rowAt;
    int x = 75, y = 15, dy = 1;
    rowAt[x] = y;
    while (x > 5) {
        --x;
        y += dy;
        if (y < 2 || y > 20)
            dy = -dy;
        rowAt[x] = y;
    }
    return rowAt;
}

class PlayInTmux : public CTmuxFixture {};

TEST_F(PlayInTmux, CourtStatusBarAndFieldsInTheirColoursThenEscHandsTheTerminalBack)
{
    CPaneGame game;
    ASSERT_TRUE(game.StartPlaying());
    const CCells cells = game.SettledCells();
    ASSERT_GE(cells.size(), 25u);

    for (int x = 6; x <= 74; ++x)
        ExpectSolid(cells, x, 0, ansi::blue);
    for (int x : {0, 5, 75, 79})
        EXPECT_EQ(cells[0][static_cast<std::size_t>(x)].character, " ") << "beside the wall at column " << x;
    for (int y : {22, 23}) {
        ExpectSolid(cells, 6, y, ansi::blue);
        ExpectSolid(cells, 74, y, ansi::blue);
    }
    ExpectText(cells, 7, 22, "ball  X=", ansi::brightWhite, ansi::blue);
    ExpectText(cells, 7, 23, "pad   X=5,Y=", ansi::brightWhite, ansi::blue);
    ExpectText(cells, 32, 22, "Your Score:       0 ", ansi::brightWhite, ansi::blue);
    ExpectText(cells, 32, 23, "Computers Score:  0 ", ansi::brightWhite, ansi::red);
    ExpectText(cells, 62, 22, "<F1> Help", ansi::brightWhite, ansi::blue);
    ExpectText(cells, 62, 23, "cheat on  ", ansi::brightWhite, ansi::red);
    ExpectSolid(cells, 72, 23, ansi::blue);  // the field is shorter than "cheat off  ": the bar shows

    EXPECT_EQ(BallCells(cells).size(), 1u);
    EXPECT_TRUE(IsPad(SolidRows(cells, 5)));
    EXPECT_EQ(SolidRows(cells, 75), (std::vector<int>{12, 13, 14, 15}));

    game.Pane().SendKeys({"Escape"});
    EXPECT_EQ(game.Run().ExitStatus(), 0);
    game.ExpectTerminalHandedBack();
    // The court stays on the screen.
    const CCells after = game.Cells();
    ExpectSolid(after, 40, 0, ansi::blue);
    ExpectText(after, 62, 22, "<F1> Help", ansi::brightWhite, ansi::blue);
}

TEST_F(PlayInTmux, AWholeGameFromTheIntroductionBoxOverPriorContentToEsc)
{
    constexpr int priorRows = 24;
    CPaneOptions options;
    options.prologue = PrintPriorLines(priorRows);
    CPaneGame game(options);
    CTmux& pane = game.Pane();

    // The introduction box over what the terminal showed; everything around it stays.
    ASSERT_TRUE(game.WaitForIntroBox());
    CCells cells = game.SettledCells();
    ExpectBox(cells, "Player vs. Computer",
              {{{15, 10}, "The Cheat' pad will track  ball movement' is enabled"},
               {{15, 11}, "press <TAB> to enable or disable the cheat."},
               {{15, 13}, "press press space to continue"}});
    const std::vector<std::string> rows = pane.Text();
    for (int y = 0; y < priorRows; ++y) {
        const std::string prior = PriorLine(y);
        if (y < 8 || y > 16) {
            EXPECT_EQ(Columns(rows[static_cast<std::size_t>(y)], 0, 79), prior) << "row " << y;
        } else {
            EXPECT_EQ(Columns(rows[static_cast<std::size_t>(y)], 0, 10), prior.substr(0, 10)) << "row " << y;
            EXPECT_EQ(Columns(rows[static_cast<std::size_t>(y)], 71, 8), prior.substr(71, 8)) << "row " << y;
        }
    }
    EXPECT_EQ(pane.Query("#{cursor_x},#{cursor_y}"), "18,14");  // where the last text line left it

    // Space: the court, the ball on its way, the computer's pad following it from column 58 on.
    pane.SendKeys({"Space"});
    ASSERT_TRUE(game.WaitForStatus([](const CStatus& status) { return status.ballX >= 20; }));
    EXPECT_TRUE(pane.WaitFor([](const std::vector<std::string>& now) {
        for (const std::string& row : now)
            if (row.find("row ") != std::string::npos)
                return false;
        return true;
    })) << "what the terminal showed before is still there";
    ASSERT_TRUE(game.WaitForStatus([](const CStatus& status) { return status.ballX >= 60; }));
    cells = game.SettledCells();
    const auto ball = BallCells(cells);
    ASSERT_EQ(ball.size(), 1u);
    if (ball[0].first > 57) {
        const std::vector<int> computerPad = SolidRows(cells, 75);
        ASSERT_FALSE(computerPad.empty());
        EXPECT_EQ(computerPad[0], ball[0].second);
    }
    ASSERT_TRUE(game.WaitForStatus([](const CStatus& status) { return status.computerScore == 10; }))
        << "the ball did not turn at the right side";

    // Tab: the cheat mode off; the pad stays where it was and misses the ball.
    pane.SendKeys({"Tab"});
    ASSERT_TRUE(game.WaitForStatus([](const CStatus& status) { return status.cheat == "cheat off  "; }));
    ASSERT_TRUE(pane.WaitFor([](const std::vector<std::string>& now) {
        return now.size() > 12 && Columns(now[8], 16, 10) == "You missed";
    }, 20s)) << "no missed box";
    cells = game.SettledCells();
    ExpectBox(cells, "You missed",
              {{{18, 10}, "  "}, {{18, 11}, "The ball has missed the paddle"}, {{18, 12}, "press press space to continue"}});

    // Space closes it; the ball comes back at (75, 15) moving left, the computer 10 points up.
    pane.SendKeys({"Space"});
    CStatus back;
    ASSERT_TRUE(game.WaitForStatus([&](const CStatus& status) {
        back = status;
        return status.computerScore == 20;
    }));
    const std::map<int, int> path = PathAfterMiss();
    ASSERT_TRUE(path.count(back.ballX)) << "ball at " << back.ballX;
    EXPECT_EQ(back.ballY, path.at(back.ballX)) << "ball at " << back.ballX;
    EXPECT_EQ(back.playerScore, 0);

    // Tab again: "cheat on  " leaves the eleventh character of "cheat off  ".
    pane.SendKeys({"Tab"});
    EXPECT_TRUE(game.WaitForStatus([](const CStatus& status) { return status.cheat == "cheat on   "; }));

    // F1: the help box.
    pane.SendKeys({"F1"});
    ASSERT_TRUE(pane.WaitFor([](const std::vector<std::string>& now) {
        return now.size() > 15 && Columns(now[8], 16, 29) == "Bivo Game, Player vs Computer";
    })) << "no help box";
    cells = game.SettledCells();
    ExpectBox(cells, "Bivo Game, Player vs Computer",
              {{{18, 10}, "Controls  "},
               {{18, 11}, "<LEFT>   move pad left"},
               {{18, 12}, "<RIGHT> move pad right"},
               {{18, 13}, "<TAB>  cheat mode ON/OFF"},
               {{18, 15}, "press any key to continue"}});

    // Esc closes it, and the game ends after that frame.
    pane.SendKeys({"Escape"});
    EXPECT_EQ(game.Run().ExitStatus(), 0);
    game.ExpectTerminalHandedBack();
}

// Outside a UTF-8 locale the glyphs become ASCII look-alikes: no byte a terminal would show as
// mojibake, and the court still readable by its colours.
TEST_F(PlayInTmux, ALocaleThatIsNotUtf8GetsReadableAsciiGlyphs)
{
    CPaneOptions options;
    options.locale = "C";
    CPaneGame game(options);
    CTmux& pane = game.Pane();
    auto expectAscii = [&] {
        for (const std::string& row : pane.Text())
            for (const char c : row)
                ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "in \"" << row << "\"";
    };

    ASSERT_TRUE(game.WaitForIntroBox());
    expectAscii();
    CCells cells = game.SettledCells();
    // A frame of printable characters: corners, and the same character along each side.
    auto at = [&](int x, int y) { return cells[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)].character; };
    for (auto [x, y] : {std::pair{10, 8}, {70, 8}, {10, 16}, {70, 16}, {11, 8}, {11, 16}, {10, 9}, {70, 9}}) {
        ASSERT_EQ(at(x, y).size(), 1u);
        EXPECT_TRUE(std::isgraph(static_cast<unsigned char>(at(x, y)[0]))) << "frame at (" << x << ", " << y << ")";
    }
    for (int x = 12; x < 70; ++x)
        EXPECT_EQ(at(x, 16), at(11, 16)) << "bottom side at column " << x;
    for (int y = 10; y < 16; ++y) {
        EXPECT_EQ(at(10, y), at(10, 9)) << "left side at row " << y;
        EXPECT_EQ(at(70, y), at(70, 9)) << "right side at row " << y;
    }
    ExpectText(cells, 16, 8, "Player vs. Computer", ansi::brightWhite, ansi::red);

    pane.SendKeys({"Space"});
    ASSERT_TRUE(game.WaitForStatus([](const CStatus& status) { return status.ballX >= 18; }));
    expectAscii();
    cells = game.SettledCells();
    // Solid cells are blanks in their colour. A capture leaves out erased cells after a row's
    // last written one, so the colour is read where text follows: the status bar.
    for (int x : {6, 23, 24, 25, 26, 27, 28, 29, 30, 31})
        EXPECT_EQ(cells[22][static_cast<std::size_t>(x)].background, ansi::blue) << "status bar at column " << x;
    ExpectText(cells, 62, 22, "<F1> Help", ansi::brightWhite, ansi::blue);
    int ballCells = 0;
    for (std::size_t y = 1; y < 22; ++y)
        for (std::size_t x = 6; x < 75; ++x)
            ballCells += cells[y][x].background == ansi::brightWhite;
    EXPECT_EQ(ballCells, 1) << "the ball, a bright white cell";

    pane.SendKeys({"Escape"});
    EXPECT_EQ(game.Run().ExitStatus(), 0);
    game.ExpectTerminalHandedBack();
}

}  // namespace
