// The Windows build, paddle.exe, under Wine in each of Wine's consoles, driven through the console
// itself: key records go into its input as a keyboard makes them, and every cell comes back with
// its code page 437 byte and its attribute, as the game drew it. First a probe of Wine: which
// codes its _getch and _kbhit deliver for each key, so that a key Wine does not deliver as
// Windows does is told as Wine's limit in the test's output, and tested only as far as Wine
// delivers it.

#include "CWineConsole.h"
#include "GameScreen.h"
#include "PollUntil.h"
#include "RequireTools.h"
#include "WineKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

extern std::string paddleExe;

void PrintTo(EConsole console, std::ostream* out)
{
    *out << Name(console);
}
void PrintTo(ERead read, std::ostream* out)
{
    *out << Name(read);
}

namespace {

using namespace std::chrono_literals;

constexpr EConsole consoles[] = {EConsole::tmuxPane, EConsole::window, EConsole::noWindow};

bool RequireConsole(EConsole console)
{
    switch (console) {
    case EConsole::tmuxPane:
        return RequireTools({"wine", "tmux"});
    case EConsole::window:
        return RequireTools({"wine", "xvfb-run", "xauth"});
    case EConsole::noWindow:
        break;
    }
    return RequireTools({"wine"});
}

// Hexadecimal, as the console's bytes and attributes are written: 0xDB, 0x4F.
std::string Hex(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

// Checks the cells from (x, y) on exactly: each the code page 437 byte given, in the attribute.
// The console tells every cell's attribute, a blank's too, which a terminal's screen cannot.
testing::AssertionResult ShowsConsoleText(const CVtScreen& screen, int x, int y, std::string_view bytes, std::uint16_t attribute)
{
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int at = x + static_cast<int>(i);
        const auto byte = static_cast<unsigned char>(bytes[i]);
        const CVtScreen::CCell drawn = ConsoleCell(byte, attribute);
        const CVtScreen::CCell& shown = screen.At(at, y);
        if (shown.character != drawn.character || shown.foreground != drawn.foreground || shown.background != drawn.background)
            return testing::AssertionFailure()
                   << "(" << at << ", " << y << ") holds '" << Utf8(shown.character) << "' in " << shown.foreground << " on "
                   << shown.background << ", not " << Hex(byte) << " in " << Hex(attribute) << "\n"
                   << screen.Picture();
    }
    return testing::AssertionSuccess();
}

// Checks that every cell of columns left to right and rows top to bottom, both included, is in
// the attribute, whatever its character; `except` holds cells left out, as (x, y).
testing::AssertionResult ShowsAttribute(const CVtScreen& screen, int left, int top, int right, int bottom,
                                        std::uint16_t attribute, const std::vector<std::pair<int, int>>& except = {})
{
    const CVtScreen::CCell drawn = ConsoleCell(' ', attribute);
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            const CVtScreen::CCell& shown = screen.At(x, y);
            if (std::find(except.begin(), except.end(), std::make_pair(x, y)) != except.end())
                continue;
            if (shown.foreground != drawn.foreground || shown.background != drawn.background)
                return testing::AssertionFailure() << "(" << x << ", " << y << ") is in " << shown.foreground << " on "
                                                   << shown.background << ", not in " << Hex(attribute) << "\n"
                                                   << screen.Picture();
        }
    return testing::AssertionSuccess();
}

std::string Solids(int count)
{
    return std::string(static_cast<std::size_t>(count), '\xDB');
}

// A message box exactly: its glyphs and texts, every cell of it bright white on red (0x4F).
testing::AssertionResult ShowsConsoleBox(const CVtScreen& screen, const CBox& box)
{
    testing::AssertionResult glyphs = ShowsBox(screen, box);
    return glyphs ? ShowsAttribute(screen, 10, 8, 70, 16, 0x4F) : glyphs;
}

// The status bar as Init draws it: solid cells in 0x01 from column 6 to 74 of rows 22 and 23,
// "<F1> Help" in 0x1F and the cheat field in 0x4F over them; the top wall the same in row 0.
testing::AssertionResult ShowsConsoleCourt(const CVtScreen& screen, const std::string& cheatField)
{
    for (const auto& [x, y, bytes, attribute] : std::vector<std::tuple<int, int, std::string, std::uint16_t>>{
             {6, 0, Solids(69), 0x01},
             {6, 22, Solids(1), 0x01},
             {6, 23, Solids(1), 0x01},
             {62, 22, "<F1> Help", 0x1F},
             {71, 22, Solids(4), 0x01},
             {62, 23, cheatField, 0x4F},
             {62 + static_cast<int>(cheatField.size()), 23, Solids(13 - static_cast<int>(cheatField.size())), 0x01}})
        if (testing::AssertionResult result = ShowsConsoleText(screen, x, y, bytes, attribute); !result)
            return result;
    return ShowsCourt(screen);
}

// The four status fields of a frame in their attributes, with the scores given.
testing::AssertionResult ShowsConsoleFields(const CVtScreen& screen, int playerScore, int computerScore)
{
    for (const auto& [x, y, text, attribute] : std::vector<std::tuple<int, int, std::string, std::uint16_t>>{
             {7, 22, "ball  X=", 0x1F},
             {7, 23, "pad   X=5,Y=", 0x1F},
             {32, 22, "Your Score:       " + std::to_string(playerScore) + " ", 0x1F},
             {32, 23, "Computers Score:  " + std::to_string(computerScore) + " ", 0x4F}})
        if (testing::AssertionResult result = ShowsConsoleText(screen, x, y, text, attribute); !result)
            return result;
    return ShowsFrame(screen);
}

class CWineKeyProbe : public testing::TestWithParam<std::tuple<EConsole, ERead>> {};

TEST_P(CWineKeyProbe, TellsWhatWineDeliversOfEachKey)
{
    const auto [console, read] = GetParam();
    if (!RequireConsole(console))
        return;
    for (const CConsoleKey& key : ProbedKeys(read)) {
        const CDelivery& delivery = Delivery(console, read, key);
        if (delivery.how == CDelivery::asWindows)
            std::cout << "[ WINE       ] " << Where(console, read) << ": " << Describe(key, delivery) << std::endl;
        else
            NoteWineLimit(Where(console, read), Describe(key, delivery));
    }
    if (read == ERead::kbhit) {
        const std::optional<std::uint32_t> code = CtrlCExitCode(console);
        if (code == windowsCtrlCExit)
            std::cout << "[ WINE       ] " << Where(console) << ": " << DescribeCtrlCExit(code) << std::endl;
        else
            NoteWineLimit(Where(console), DescribeCtrlCExit(code));
    }
}

INSTANTIATE_TEST_SUITE_P(Consoles, CWineKeyProbe,
                         testing::Combine(testing::ValuesIn(consoles), testing::Values(ERead::getch, ERead::kbhit)),
                         [](const auto& test) {
                             return std::string(Name(std::get<0>(test.param))) + "_" + Name(std::get<1>(test.param));
                         });

class CWineGame : public testing::TestWithParam<EConsole> {
protected:
    void SetUp() override
    {
        if (RequireConsole(GetParam()))
            game = std::make_unique<CWineConsole>(GetParam(), std::vector<std::string>{paddleExe});
    }

    // Reads the console until the check passes or the timeout has passed; the result is the
    // check of the last screen read.
    testing::AssertionResult Shows(const std::function<testing::AssertionResult(const CVtScreen&)>& check,
                                   std::chrono::milliseconds timeout = 10s)
    {
        testing::AssertionResult result = testing::AssertionFailure() << "the console was never read";
        PollUntil([&] { return static_cast<bool>(result = check(game->Screen())); }, timeout);
        return result;
    }

    // Where the console read last showed the cursor.
    testing::AssertionResult ShowsCursor(std::pair<int, int> expected) const
    {
        if (game->Cursor() == expected)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the cursor is at (" << game->Cursor().first << ", " << game->Cursor().second
                                           << "), not at (" << expected.first << ", " << expected.second << ")";
    }

    // The box drawn exactly and the cursor where its last text line leaves it, on one reading
    // of the console: a box's last lines may only place the cursor, once all its text is there.
    testing::AssertionResult ShowsBoxAndCursor(const CBox& box, std::chrono::milliseconds timeout = 10s)
    {
        return Shows(
            [&](const CVtScreen& screen) {
                testing::AssertionResult shown = ShowsConsoleBox(screen, box);
                return shown ? ShowsCursor(CursorAfter(box)) : shown;
            },
            timeout);
    }

    // Presses the key where the game reads it as `read` says. Where Wine does not deliver the
    // key as Windows does, that is noted as Wine's limit; a key that Wine delivers once a
    // character key follows is followed by 'x', which is no command. Fails where Wine does not
    // deliver the key's codes: a test of that key ends there, and one that needs it to get on
    // fails with Wine's limit as the reason.
    testing::AssertionResult Press(const CConsoleKey& key, ERead read)
    {
        const CDelivery& delivery = Delivery(GetParam(), read, key);
        if (delivery.how != CDelivery::asWindows && noted.insert(key.name).second)
            NoteWineLimit(Where(GetParam(), read), Describe(key, delivery),
                          delivery.how == CDelivery::onceAKeyFollows ? "pressed with x after it" : "not tested");
        if (delivery.how != CDelivery::asWindows && delivery.how != CDelivery::onceAKeyFollows)
            return testing::AssertionFailure() << "Wine's limit, " << Where(GetParam(), read) << ": " << Describe(key, delivery);
        game->Press(key);
        if (delivery.how == CDelivery::onceAKeyFollows)
            game->Press(keys::x);
        return testing::AssertionSuccess();
    }

    // The introduction box closed with Space, and the court with its first frame.
    testing::AssertionResult OpenCourt()
    {
        if (testing::AssertionResult intro = Shows([](const CVtScreen& screen) { return ShowsBox(screen, introBox); }); !intro)
            return intro;
        if (testing::AssertionResult space = Press(keys::space, ERead::getch); !space)
            return space;
        return Shows([](const CVtScreen& screen) { return ShowsConsoleFields(screen, 0, ReadStatus(screen).computerScore); });
    }

    // The pad's top row once its status field and its cells agree.
    int PadRow()
    {
        int padY = -1;
        Shows([&](const CVtScreen& screen) {
            padY = ReadStatus(screen).padY;
            return padY >= 0 && PadTop(screen, 5) == padY ? testing::AssertionSuccess() : testing::AssertionFailure();
        });
        return padY;
    }

    testing::AssertionResult ShowsPad(int padY)
    {
        return Shows([&](const CVtScreen& screen) {
            const CStatus status = ReadStatus(screen);
            if (status.padY == padY && PadTop(screen, 5) == padY)
                return testing::AssertionSuccess();
            return testing::AssertionFailure() << "the pad is not at row " << padY << "\n" << screen.Picture();
        });
    }

    // A lone Esc during play ends the game with exit code 0.
    void EndWithEsc()
    {
        if (!Press(keys::escape, ERead::kbhit))
            return;
        EXPECT_EQ(game->ExitCode(), 0u);
    }

    std::unique_ptr<CWineConsole> game;
    std::set<std::string> noted;  // the keys whose limits this test has told
};

TEST_P(CWineGame, ShowsTheIntroductionBoxThenTheCourt)
{
    ASSERT_TRUE(ShowsBoxAndCursor(introBox));

    if (!Press(keys::space, ERead::getch))
        return;
    ASSERT_TRUE(Shows([](const CVtScreen& screen) {
        testing::AssertionResult court = ShowsConsoleCourt(screen, "cheat on  ");
        return court ? ShowsConsoleFields(screen, 0, 0) : court;
    }));

    // The ball moves, and so does its status field, which tells where it was a frame before.
    std::vector<std::pair<int, int>> firstBall;
    int firstBallX = -1;
    ASSERT_TRUE(Shows([&](const CVtScreen& screen) {
        firstBall = BallCells(screen);
        firstBallX = ReadStatus(screen).ballX;
        return firstBall.size() == 1 && firstBallX >= 0 ? testing::AssertionSuccess() : testing::AssertionFailure();
    }));
    EXPECT_TRUE(Shows([&](const CVtScreen& screen) {
        const std::vector<std::pair<int, int>> ball = BallCells(screen);
        if (ball.size() == 1 && ball != firstBall && ReadStatus(screen).ballX != firstBallX)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "neither the ball nor its field moves on from X=" << firstBallX << "\n"
                                           << screen.Picture();
    }));

    EndWithEsc();
}

TEST_P(CWineGame, SwitchesTheCheatBothWaysAndMovesThePadByThreeWithItOff)
{
    ASSERT_TRUE(OpenCourt());
    // "cheat on  " is one cell shorter than "cheat off  " and leaves its last space behind.
    for (const std::string field : {"cheat off  ", "cheat on   ", "cheat off  "}) {
        if (!Press(keys::tab, ERead::kbhit))
            return;
        ASSERT_TRUE(Shows([&](const CVtScreen& screen) { return ShowsConsoleText(screen, 62, 23, field, 0x4F); }));
    }

    const int padY = PadRow();
    ASSERT_GE(padY, 0);
    const int lowered = std::min(padY + 3, 18);
    if (Press(keys::down, ERead::kbhit)) {
        ASSERT_TRUE(ShowsPad(lowered));
    }
    if (Press(keys::up, ERead::kbhit)) {
        ASSERT_TRUE(ShowsPad(lowered - 3));
    }

    EndWithEsc();
}

TEST_P(CWineGame, OpensTheHelpBoxByF1AndSemicolonAndClosesItWithAnyKey)
{
    ASSERT_TRUE(OpenCourt());
    for (const CConsoleKey& key : {keys::semicolon, keys::f1}) {
        if (!Press(key, ERead::kbhit))
            continue;
        ASSERT_TRUE(ShowsBoxAndCursor(helpBox)) << key.name;
        if (!Press(keys::space, ERead::getch))
            return;
        // The box's area is blanked in 0x00, black on black, and only the ball is drawn into it.
        ASSERT_TRUE(Shows([](const CVtScreen& screen) {
            testing::AssertionResult frame = ShowsFrame(screen);
            return frame ? ShowsAttribute(screen, 10, 8, 74, 20, 0x00, BallCells(screen)) : frame;
        })) << key.name;
    }

    EndWithEsc();
}

TEST_P(CWineGame, ReadsCtrlCInABoxAsAKeyThatClosesIt)
{
    ASSERT_TRUE(OpenCourt());
    ASSERT_TRUE(Press(keys::semicolon, ERead::kbhit));
    ASSERT_TRUE(Shows([](const CVtScreen& screen) { return ShowsConsoleBox(screen, helpBox); }));
    if (Press(keys::ctrlC, ERead::getch)) {
        ASSERT_TRUE(Shows(ShowsFrame));
        EXPECT_EQ(game->ExitCode(500ms), std::nullopt) << "Ctrl+C in the help box ended the game";
        // Play goes on: the ball moves.
        const std::vector<std::pair<int, int>> ball = BallCells(game->Screen());
        EXPECT_TRUE(Shows([&](const CVtScreen& screen) {
            return BallCells(screen).size() == 1 && BallCells(screen) != ball ? testing::AssertionSuccess()
                                                                              : testing::AssertionFailure();
        }));
    }

    EndWithEsc();
}

// The game installs no handler of its own: the console ends it as it ends any program.
TEST_P(CWineGame, EndsAtCtrlCDuringPlayAsTheConsoleEndsAnyProgram)
{
    ASSERT_TRUE(OpenCourt());
    const std::optional<std::uint32_t> expected = CtrlCExitCode(GetParam());
    if (expected != windowsCtrlCExit)
        NoteWineLimit(Where(GetParam()), DescribeCtrlCExit(expected), "the game is to end as the probe did");
    game->Press(keys::ctrlC);
    EXPECT_EQ(game->ExitCode(expected ? 10s : 1s), expected);
}

TEST_P(CWineGame, ShowsTheMissedBoxAndCountsTheMissForTheComputer)
{
    ASSERT_TRUE(OpenCourt());
    ASSERT_TRUE(Press(keys::tab, ERead::kbhit));
    ASSERT_TRUE(Shows([](const CVtScreen& screen) { return ShowsConsoleText(screen, 62, 23, "cheat off  ", 0x4F); }));
    // With the pad at the top, the ball that comes back from the right side on row 17 is missed.
    for (int press = 0; press < 7; ++press)
        ASSERT_TRUE(Press(keys::up, ERead::kbhit));
    ASSERT_TRUE(ShowsPad(0));

    ASSERT_TRUE(ShowsBoxAndCursor(missedBox, 30s));
    // The computer scored the return at the right side and the miss.
    if (!Press(keys::space, ERead::getch))
        return;
    ASSERT_TRUE(Shows([](const CVtScreen& screen) { return ShowsConsoleFields(screen, 0, 20); }));

    EndWithEsc();
}

TEST_P(CWineGame, EndsAtEscInTheIntroductionBoxWithTheCourtDrawnAndNoFrame)
{
    ASSERT_TRUE(Shows([](const CVtScreen& screen) { return ShowsBox(screen, introBox); }));
    if (!Press(keys::escape, ERead::getch))
        return;
    EXPECT_EQ(game->ExitCode(), 0u);
    // No frame ran: no status field over the bar, and the cursor behind "<F1> Help".
    const CVtScreen screen = game->Screen();
    EXPECT_TRUE(ShowsConsoleCourt(screen, "cheat on  "));
    EXPECT_TRUE(ShowsConsoleText(screen, 6, 22, Solids(56), 0x01));
    EXPECT_TRUE(ShowsConsoleText(screen, 6, 23, Solids(56), 0x01));
    EXPECT_TRUE(ShowsCursor({71, 22}));
}

INSTANTIATE_TEST_SUITE_P(Consoles, CWineGame, testing::ValuesIn(consoles),
                         [](const auto& test) { return std::string(Name(test.param)); });

}  // namespace
