// The real game played on a virtual terminal with keys typed at virtual times: what each frame
// shows during its sleep and what the status bar says after it.
//
// Timing: a frame starts every 50 ms from the moment the introduction box closed, plus the time
// any later box waited for its key. A key typed by the start of a frame is read by that frame;
// an arrow or F1 gives two codes, read in two successive frames; a lone Esc counts only 40 ms
// after its byte was read, so an Esc typed by the start of frame n is read as 27 in frame n + 1.
// The terminal is read only when no key code is waiting, so bytes typed while codes wait are
// read, and an Esc among them decided, only once those codes are used up.
//
// Without keys, with the cheat mode on, the ball goes from (15, 5) down to the right, turns at
// row 21 in frame 16, at row 1 in frame 36, at row 21 in frame 56, after column 76 in frame 61,
// and comes back to the left to column 5 at row 17 in frame 132. In frames 116 to 131, while it
// is in columns 21 to 6, the cheat mode puts the pad's top row on the ball's row, which is the
// frame number less 115; a Tab read in frame n from 117 to 132 leaves the pad at row n - 116.
// The ball moves diagonally from (15, 5) and comes back at (75, 15) after a miss, so it only
// ever stands on cells whose column and row add up to an even number.

#include "CaseName.h"
#include "GameCheck.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr long long F(int frame)
{
    return FrameStart(frame);
}

const std::string esc = "\x1b";
const std::string up = "\x1b[A";
const std::string down = "\x1b[B";
const std::string upSs3 = "\x1bOA";
const std::string downSs3 = "\x1bOB";
const std::string f1 = "\x1bOP";

// The 11 cells of the cheat field: at the start its eleventh is still the status bar's; "cheat
// off  " writes all of them, and "cheat on  " then leaves the last space of "off  " standing.
const char* const cheatOnAtStart = "cheat on  \u2588";
const char* const cheatOff = "cheat off  ";
const char* const cheatOnAgain = "cheat on   ";

// What frame n draws during its sleep and what the status bar says after it.
struct CFrameState {
    int frame;
    int ballX;
    int ballY;
    int padY;
    int cpuPadY;
    int playerScore;
    int computerScore;
    const char* cheat = nullptr;  // the cheat field during the frame, where it matters
};

struct CScenario {
    const char* name;
    std::vector<CKeyAt> keys;
    long long inputEndsAt = -1;      // -1: there is input to the end
    bool endsByEsc = true;           // false: the game runs until the script stops it
    int frames = 0;                  // frames run to the end, or until the script stops the game
    long long lastSleepAt = 0;       // when the last of them began its sleep
    std::vector<long long> waitsAt;  // when each box shown on the terminal began to wait
    std::vector<CFrameState> states;
};

class GameTest : public testing::TestWithParam<CScenario> {};

TEST_P(GameTest, PlaysFrameByFrame)
{
    const CScenario& scenario = GetParam();
    CVirtualTerminal terminal;
    if (scenario.inputEndsAt >= 0)
        terminal.EndInput(scenario.inputEndsAt);
    if (!scenario.endsByEsc)
        terminal.SetMaxFrames(scenario.frames);

    EXPECT_EQ(PlayChecked(terminal, scenario.keys), scenario.endsByEsc);
    ASSERT_EQ(terminal.Frames().size(), static_cast<std::size_t>(scenario.frames));
    if (scenario.frames > 0) {
        EXPECT_EQ(terminal.Frames().back().at, scenario.lastSleepAt);
    }
    std::vector<long long> waitsAt;
    for (const CVirtualTerminal::CKeyWait& wait : terminal.KeyWaits())
        waitsAt.push_back(wait.at);
    EXPECT_EQ(waitsAt, scenario.waitsAt);

    for (const CFrameState& state : scenario.states) {
        SCOPED_TRACE("frame " + std::to_string(state.frame));
        const CVtScreen& shown = ShownIn(terminal, state.frame);
        ExpectDrawn(shown, state.ballX, state.ballY, state.padY, state.cpuPadY);
        if (state.cheat != nullptr) {
            EXPECT_EQ(ReadStatus(shown).cheat, state.cheat);
        }
        const CStatus status = StatusAfter(terminal, state.frame);
        EXPECT_EQ(status.ballX, state.ballX);
        EXPECT_EQ(status.ballY, state.ballY);
        EXPECT_EQ(status.padX, 5);
        EXPECT_EQ(status.padY, state.padY);
        EXPECT_EQ(status.playerScore, state.playerScore);
        EXPECT_EQ(status.computerScore, state.computerScore);
    }
}

// Columns of the states: frame, ball x and y, the player's and the computer's pad rows, the
// player's and the computer's scores, and the cheat field where it is checked.
// clang-format off
const CScenario scenarios[] = {
    {.name = "CheatModeOnAndNoKeys",
     .keys = {{0, " "}, {F(136), esc}},
     .frames = 137,
     .lastSleepAt = F(137),
     .waitsAt = {0},
     .states = {
         {1, 16, 6, 6, 12, 0, 0, cheatOnAtStart},  // the first frames from (15, 5)
         {2, 17, 7, 7, 12, 0, 0},
         {3, 18, 8, 8, 12, 0, 0},
         {6, 21, 11, 11, 12, 0, 0},  // the pad on the ball's row up to column 21
         {7, 22, 12, 12, 12, 0, 0},  // columns 22 to 24: the ball's row, then within 10 to 12
         {8, 23, 13, 10, 12, 0, 0},
         {9, 24, 14, 10, 12, 0, 0},
         {10, 25, 15, 10, 12, 0, 0},  // from column 25 on: within 10 to 12 only
         {15, 30, 20, 10, 12, 0, 0},
         {16, 31, 21, 10, 12, 0, 0},  // the turn at row 21
         {17, 32, 20, 10, 12, 0, 0},
         {36, 51, 1, 10, 12, 0, 0},  // the turn at row 1
         {37, 52, 2, 10, 12, 0, 0},
         {42, 57, 7, 10, 12, 0, 0},  // the computer's pad follows from column 58 on
         {43, 58, 8, 10, 8, 0, 0},
         {44, 59, 9, 10, 9, 0, 0},
         {56, 71, 21, 10, 21, 0, 0},
         {60, 75, 17, 10, 17, 0, 0},
         {61, 76, 16, 10, 16, 0, 10},  // the turn after column 76: the computer scores
         {62, 75, 15, 10, 15, 0, 10},
         {79, 58, 4, 10, 4, 0, 10},
         {80, 57, 5, 10, 4, 0, 10},  // the computer's pad stays from column 57 down
         {113, 24, 4, 10, 4, 0, 10},
         {115, 22, 2, 10, 4, 0, 10},
         {116, 21, 1, 1, 4, 0, 10},
         {117, 20, 2, 2, 4, 0, 10},
         {131, 6, 16, 16, 4, 0, 10},
         {132, 5, 17, 17, 4, 10, 10},  // returned: the player scores
         {133, 6, 18, 18, 4, 10, 10},
         {136, 9, 21, 21, 4, 10, 10},  // the pad on rows 21 to 24
         {137, 10, 20, 20, 4, 10, 10},
     }},

    // The hit window, rows padY - 3 to padY + 5, with the pad left where a Tab stopped it.
    {.name = "ReturnedOnRowPadYPlus5",
     .keys = {{0, " "}, {F(128), "\t"}, {F(133), esc}},
     .frames = 134,
     .lastSleepAt = F(134),
     .waitsAt = {0},
     .states = {
         {127, 10, 12, 12, 4, 0, 10},
         {128, 9, 13, 12, 4, 0, 10, cheatOff},
         {131, 6, 16, 12, 4, 0, 10},
         {132, 5, 17, 12, 4, 10, 10},
         {133, 6, 18, 12, 4, 10, 10},
         {134, 7, 19, 12, 4, 10, 10},
     }},
    {.name = "MissedOnRowPadYPlus6",
     .keys = {{0, " "}, {F(127), "\t"}, {F(133) + 5, " "}, {F(134) + 5, esc}},
     .frames = 135,
     .lastSleepAt = F(135) + 5,
     .waitsAt = {0, F(133)},
     .states = {
         {127, 10, 12, 11, 4, 0, 10, cheatOff},
         {132, 5, 17, 11, 4, 0, 10},
         {133, 75, 15, 11, 4, 0, 20},  // missed: back at (75, 15); the computer's pad stays
         {134, 74, 16, 11, 16, 0, 20},  // and follows in the next frame
         {135, 73, 17, 11, 17, 0, 20},
     }},
    // After a miss moving down the ball comes back to column 5 at row 5 in frame 203.
    {.name = "ReturnedOnRowPadYMinus3",
     .keys = {{0, " "}, {F(124), "\t"}, {F(133) + 5, " "}, {F(203) + 5, esc}},
     .frames = 204,
     .lastSleepAt = F(204) + 5,
     .waitsAt = {0, F(133)},
     .states = {
         {124, 13, 9, 8, 4, 0, 10, cheatOff},
         {132, 5, 17, 8, 4, 0, 10},
         {133, 75, 15, 8, 4, 0, 20},
         {150, 58, 10, 8, 10, 0, 20},
         {151, 57, 9, 8, 10, 0, 20},
         {202, 6, 4, 8, 10, 0, 20},
         {203, 5, 5, 8, 10, 10, 20},
         {204, 6, 6, 8, 10, 10, 20},
     }},
    {.name = "MissedOnRowPadYMinus4",
     .keys = {{0, " "}, {F(125), "\t"}, {F(133) + 5, " "}, {F(204) + 10, " "}, {F(205) + 10, esc}},
     .frames = 206,
     .lastSleepAt = F(206) + 10,
     .waitsAt = {0, F(133), F(204) + 5},
     .states = {
         {125, 12, 10, 9, 4, 0, 10, cheatOff},
         {132, 5, 17, 9, 4, 0, 10},
         {133, 75, 15, 9, 4, 0, 20},
         {203, 5, 5, 9, 10, 0, 20},
         {204, 75, 15, 9, 10, 0, 30},
         {205, 74, 16, 9, 16, 0, 30},
     }},

    // The cheat mode switched on again with the ball in column 30, with the pad at rows 3,
    // 11 and 14.
    {.name = "CheatModeMovesPadFromRow3ToRow10",
     .keys = {{0, " "}, {F(1), "\t"}, {F(2), up}, {F(4), up}, {F(6), up}, {F(15), "\t"}, {F(16), esc}},
     .frames = 17,
     .lastSleepAt = F(17),
     .waitsAt = {0},
     .states = {
         {1, 16, 6, 12, 12, 0, 0, cheatOff},
         {2, 17, 7, 12, 12, 0, 0},
         {3, 18, 8, 9, 12, 0, 0},
         {5, 20, 10, 6, 12, 0, 0},
         {7, 22, 12, 3, 12, 0, 0},
         {14, 29, 19, 3, 12, 0, 0},
         {15, 30, 20, 10, 12, 0, 0, cheatOnAgain},
         {16, 31, 21, 10, 12, 0, 0},
         {17, 32, 20, 10, 12, 0, 0},
     }},
    {.name = "CheatModeLeavesPadOnRow11",
     .keys = {{0, " "}, {F(7), "\t"}, {F(15), "\t"}, {F(16), esc}},
     .frames = 17,
     .lastSleepAt = F(17),
     .waitsAt = {0},
     .states = {
         {6, 21, 11, 11, 12, 0, 0, cheatOnAtStart},
         {7, 22, 12, 11, 12, 0, 0, cheatOff},
         {8, 23, 13, 11, 12, 0, 0},
         {14, 29, 19, 11, 12, 0, 0},
         {15, 30, 20, 11, 12, 0, 0, cheatOnAgain},
         {17, 32, 20, 11, 12, 0, 0},
     }},
    {.name = "CheatModeMovesPadFromRow14ToRow10",
     .keys = {{0, " "}, {F(7), "\t"}, {F(9), down}, {F(15), "\t"}, {F(16), esc}},
     .frames = 17,
     .lastSleepAt = F(17),
     .waitsAt = {0},
     .states = {
         {7, 22, 12, 11, 12, 0, 0, cheatOff},
         {9, 24, 14, 11, 12, 0, 0},
         {10, 25, 15, 14, 12, 0, 0},
         {14, 29, 19, 14, 12, 0, 0},
         {15, 30, 20, 10, 12, 0, 0, cheatOnAgain},
         {17, 32, 20, 10, 12, 0, 0},
     }},
    {.name = "CheatModeSwitchedOnInColumn24TakesTheBallsRowFirst",
     .keys = {{0, " "}, {F(7), "\t"}, {F(9), "\t"}, {F(10), esc}},
     .frames = 11,
     .lastSleepAt = F(11),
     .waitsAt = {0},
     .states = {
         {8, 23, 13, 11, 12, 0, 0, cheatOff},
         {9, 24, 14, 10, 12, 0, 0, cheatOnAgain},
         {11, 26, 16, 10, 12, 0, 0},
     }},

    // The keys move the pad by 3 within rows 0 to 18, a frame after the lead code.
    {.name = "UpStopsAtRow0",
     .keys = {{0, " "}, {F(7), "\t"}, {F(8), up}, {F(10), up}, {F(12), up}, {F(14), up}, {F(16), esc}},
     .frames = 17,
     .lastSleepAt = F(17),
     .waitsAt = {0},
     .states = {
         {7, 22, 12, 11, 12, 0, 0, cheatOff},
         {8, 23, 13, 11, 12, 0, 0},
         {9, 24, 14, 8, 12, 0, 0},
         {11, 26, 16, 5, 12, 0, 0},
         {13, 28, 18, 2, 12, 0, 0},
         {14, 29, 19, 2, 12, 0, 0},
         {15, 30, 20, 0, 12, 0, 0},
         {17, 32, 20, 0, 12, 0, 0},
     }},
    {.name = "DownStopsAtRow18",
     .keys = {{0, " "}, {F(3), "\t"}, {F(4), down}, {F(6), down}, {F(8), down}, {F(10), down}, {F(12), down},
              {F(14), esc}},
     .frames = 15,
     .lastSleepAt = F(15),
     .waitsAt = {0},
     .states = {
         {2, 17, 7, 7, 12, 0, 0},
         {3, 18, 8, 7, 12, 0, 0, cheatOff},
         {4, 19, 9, 7, 12, 0, 0},
         {5, 20, 10, 10, 12, 0, 0},
         {7, 22, 12, 13, 12, 0, 0},
         {9, 24, 14, 16, 12, 0, 0},
         {10, 25, 15, 16, 12, 0, 0},
         {11, 26, 16, 18, 12, 0, 0},
         {13, 28, 18, 18, 12, 0, 0},
         {15, 30, 20, 18, 12, 0, 0},
     }},
    // Two presses within one frame come in one read (a person cannot press a key twice within a
    // frame; a terminal repeating a held key sends its copies in reads of their own).
    {.name = "TwoArrowsInOneReadActInTheSecondAndFourthFramesAfter",
     .keys = {{0, " "}, {F(1), "\t"}, {F(3) - 30, up + up}, {F(8), esc}},
     .frames = 9,
     .lastSleepAt = F(9),
     .waitsAt = {0},
     .states = {
         {2, 17, 7, 12, 12, 0, 0},
         {3, 18, 8, 12, 12, 0, 0},
         {4, 19, 9, 9, 12, 0, 0},
         {5, 20, 10, 9, 12, 0, 0},
         {6, 21, 11, 6, 12, 0, 0},
         {7, 22, 12, 6, 12, 0, 0},
         {9, 24, 14, 6, 12, 0, 0},
     }},
    // Two letters typed at once are read one per frame.
    {.name = "LettersHAndPActInTheFrameThatReadsThem",
     .keys = {{0, " "}, {F(1), "\t"}, {F(2), "H"}, {F(3), "PP"}, {F(5), esc}},
     .frames = 6,
     .lastSleepAt = F(6),
     .waitsAt = {0},
     .states = {
         {1, 16, 6, 12, 12, 0, 0, cheatOff},
         {2, 17, 7, 9, 12, 0, 0},
         {3, 18, 8, 12, 12, 0, 0},
         {4, 19, 9, 15, 12, 0, 0},
         {6, 21, 11, 15, 12, 0, 0},
     }},
    {.name = "ArrowsInBothFormsActInTheFrameAfter",
     .keys = {{0, " "}, {F(1), "\t"}, {F(2), upSs3}, {F(4), down}, {F(6), downSs3}, {F(8), up}, {F(10), esc}},
     .frames = 11,
     .lastSleepAt = F(11),
     .waitsAt = {0},
     .states = {
         {2, 17, 7, 12, 12, 0, 0},
         {3, 18, 8, 9, 12, 0, 0},
         {4, 19, 9, 9, 12, 0, 0},
         {5, 20, 10, 12, 12, 0, 0},
         {6, 21, 11, 12, 12, 0, 0},
         {7, 22, 12, 15, 12, 0, 0},
         {8, 23, 13, 15, 12, 0, 0},
         {9, 24, 14, 12, 12, 0, 0},
         {11, 26, 16, 12, 12, 0, 0},
     }},

    // After the return in frame 132 the ball turns after column 76 at row 8 in frame 203 and
    // comes back to column 5 at row 3, moving up, in frame 274; the cheat mode has the pad on
    // row 4 after frame 273. A Down read in frame 274 opens the window on row 4: missed.
    {.name = "DownInTheFrameReachingColumn5Misses",
     .keys = {{0, " "}, {F(273), down}, {F(275) + 5, " "}, {F(276) + 5, esc}},
     .frames = 277,
     .lastSleepAt = F(277) + 5,
     .waitsAt = {0, F(275)},
     .states = {
         {203, 76, 8, 10, 8, 10, 20},
         {256, 23, 21, 10, 16, 10, 20},
         {272, 7, 5, 5, 16, 10, 20},
         {273, 6, 4, 4, 16, 10, 20},
         {274, 5, 3, 3, 16, 10, 20},
         {275, 75, 15, 2, 16, 10, 30},
         {276, 74, 14, 10, 14, 10, 30},
         {277, 73, 13, 10, 13, 10, 30},
     }},
    {.name = "UpInTheFrameReachingColumn5Returns",
     .keys = {{0, " "}, {F(273), up}, {F(275), esc}},
     .frames = 276,
     .lastSleepAt = F(276),
     .waitsAt = {0},
     .states = {
         {273, 6, 4, 4, 16, 10, 20},
         {274, 5, 3, 3, 16, 20, 20},
         {275, 6, 2, 2, 16, 20, 20},
         {276, 7, 1, 1, 16, 20, 20},
     }},

    // The key that closes a box is only stored: it is no command.
    {.name = "TabClosesTheIntroductionWithoutSwitching",
     .keys = {{0, "\t"}, {F(1), esc}},
     .frames = 2,
     .lastSleepAt = F(2),
     .waitsAt = {0},
     .states = {
         {1, 16, 6, 6, 12, 0, 0, cheatOnAtStart},
         {2, 17, 7, 7, 12, 0, 0, cheatOnAtStart},
     }},
    {.name = "TabClosesTheHelpBoxWithoutSwitching",
     .keys = {{0, " "}, {F(2), ";"}, {F(2) + 5, "\t"}, {F(3) + 5, esc}},
     .frames = 4,
     .lastSleepAt = F(4) + 5,
     .waitsAt = {0, F(2)},
     .states = {
         {2, 17, 7, 7, 12, 0, 0, cheatOnAtStart},
         {3, 18, 8, 8, 12, 0, 0, cheatOnAtStart},
         {4, 19, 9, 9, 12, 0, 0},
     }},
    {.name = "UpClosesTheHelpBoxAndMovesThePadInTheNextFrame",
     .keys = {{0, " "}, {F(1), "\t"}, {F(2), ";"}, {F(2) + 5, up}, {F(4) + 5, esc}},
     .frames = 5,
     .lastSleepAt = F(5) + 5,
     .waitsAt = {0, F(2)},
     .states = {
         {2, 17, 7, 12, 12, 0, 0},
         {3, 18, 8, 9, 12, 0, 0},
         {5, 20, 10, 9, 12, 0, 0},
     }},
    {.name = "F1ClosesTheHelpBoxAndOpensItInTheNextFrame",
     .keys = {{0, " "}, {F(2), f1}, {F(3) + 5, f1}, {F(4) + 10, " "}, {F(5) + 10, esc}},
     .frames = 6,
     .lastSleepAt = F(6) + 10,
     .waitsAt = {0, F(3), F(4) + 5},
     .states = {
         {2, 17, 7, 7, 12, 0, 0},
         {3, 18, 8, 8, 12, 0, 0},
         {4, 19, 9, 9, 12, 0, 0},
         {6, 21, 11, 11, 12, 0, 0},
     }},
    // Frame 133 reads the lead code of Up; the missed box takes its second code without waiting.
    {.name = "MissWhileASecondCodeWaits",
     .keys = {{0, " "}, {F(1), "\t"}, {F(2), "H"}, {F(133), up}, {F(134), esc}},
     .frames = 135,
     .lastSleepAt = F(135),
     .waitsAt = {0},
     .states = {
         {2, 17, 7, 9, 12, 0, 0},
         {132, 5, 17, 9, 4, 0, 10},
         {133, 75, 15, 9, 4, 0, 20},
         {134, 74, 16, 9, 16, 0, 20},
         {135, 73, 17, 9, 17, 0, 20},
     }},

    // Without input every box closes as soon as it is drawn and the game never ends.
    {.name = "NoInputClosesTheIntroductionAtOnce",
     .keys = {},
     .inputEndsAt = 0,
     .endsByEsc = false,
     .frames = 3,
     .lastSleepAt = F(3),
     .waitsAt = {0},
     .states = {
         {1, 16, 6, 6, 12, 0, 0, cheatOnAtStart},
         {2, 17, 7, 7, 12, 0, 0},
         {3, 18, 8, 8, 12, 0, 0},
     }},
    // ';' waits behind 'x' while the input ends: the help box of frame 4 and the missed box of
    // frame 133 close at once. The console, reading as input comes, finds it gone during frame
    // 2's sleep, so neither box waits on the terminal.
    {.name = "InputEndingClosesEveryBoxAtOnce",
     .keys = {{0, " "}, {F(1), "\t"}, {F(2), "Hx;"}},
     .inputEndsAt = F(2) + 1,
     .endsByEsc = false,
     .frames = 135,
     .lastSleepAt = F(135),
     .waitsAt = {0},
     .states = {
         {2, 17, 7, 9, 12, 0, 0},
         {4, 19, 9, 9, 12, 0, 0},
         {132, 5, 17, 9, 4, 0, 10},
         {133, 75, 15, 9, 4, 0, 20},
         {134, 74, 16, 9, 16, 0, 20},
     }},

    // Esc ends the game at the next loop test, unless a box has read another key by then.
    {.name = "EscClosesTheIntroduction",
     .keys = {{0, esc}},
     .frames = 0,
     .waitsAt = {0},
     .states = {}},
    {.name = "EscDuringPlay",
     .keys = {{0, " "}, {F(3), esc}},
     .frames = 4,
     .lastSleepAt = F(4),
     .waitsAt = {0},
     .states = {
         {3, 18, 8, 8, 12, 0, 0},
         {4, 19, 9, 9, 12, 0, 0},
     }},
    {.name = "EscClosesTheHelpBox",
     .keys = {{0, " "}, {F(2), ";"}, {F(2) + 5, esc}},
     .frames = 2,
     .lastSleepAt = F(2) + 45,
     .waitsAt = {0, F(2)},
     .states = {
         {2, 17, 7, 7, 12, 0, 0},
     }},
    {.name = "EscClosesTheMissedBox",
     .keys = {{0, " "}, {F(1), "\t"}, {F(2), "H"}, {F(133) + 5, esc}},
     .frames = 133,
     .lastSleepAt = F(133) + 45,
     .waitsAt = {0, F(133)},
     .states = {
         {132, 5, 17, 9, 4, 0, 10},
         {133, 75, 15, 9, 4, 0, 20},
     }},
    {.name = "EscReadInTheFrameOfAMissGivesWayToTheMissedBoxsKey",
     .keys = {{0, " "}, {F(1), "\t"}, {F(2), "H"}, {F(132), esc}, {F(133) + 5, " "}, {F(134) + 5, esc}},
     .frames = 135,
     .lastSleepAt = F(135) + 5,
     .waitsAt = {0, F(133)},
     .states = {
         {133, 75, 15, 9, 4, 0, 20},
         {135, 73, 17, 9, 17, 0, 20},
     }},
    {.name = "EscClosingTheHelpBoxGivesWayToTheMissedBoxsKey",
     .keys = {{0, " "}, {F(1), "\t"}, {F(2), "H"}, {F(133), ";"}, {F(133) + 5, esc}, {F(133) + 60, " "},
              {F(134) + 60, esc}},
     .frames = 135,
     .lastSleepAt = F(135) + 60,
     .waitsAt = {0, F(133), F(133) + 45},
     .states = {
         {133, 75, 15, 9, 4, 0, 20},
         {135, 73, 17, 9, 17, 0, 20},
     }},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Scenarios, GameTest, testing::ValuesIn(scenarios), CaseName<CScenario>);

// On a terminal smaller than the game the notice shows in its place, and Esc ends the game within
// a second and a half all the same: the game reads it and its last frame runs, unseen, the notice
// left on the screen. Here in the introduction box, where the game runs no frame, and during play,
// shrunk in the sleep of frame 10, where no frame runs until the Esc.
TEST(GameNoticeTest, EscEndsTheGameWhileTheNoticeShows)
{
    constexpr long long escAt = 3000;
    CVirtualTerminal inBox(60, 20);
    inBox.Type(escAt, esc);
    EXPECT_TRUE(PlayGame(inBox));
    EXPECT_LE(inBox.Now(), escAt + 1500);
    EXPECT_TRUE(inBox.Frames().empty());
    EXPECT_TRUE(ShowsSizeNotice(inBox.Screen()));

    CVirtualTerminal inPlay;
    inPlay.Type(0, " ");
    inPlay.ResizeAt(F(10) + 10, 60, 20);
    inPlay.Type(escAt, esc);
    EXPECT_TRUE(PlayGame(inPlay));
    EXPECT_LE(inPlay.Now(), escAt + 1500);
    ASSERT_EQ(inPlay.Frames().size(), 11u) << "frame 10 ends after the Esc, and frame 11 reads it";
    EXPECT_EQ(inPlay.Frames()[9].at, F(10));
    EXPECT_GT(inPlay.Frames()[10].at, escAt) << "a frame ran while the notice showed";
    EXPECT_TRUE(ShowsSizeNotice(inPlay.Screen()));
}

}  // namespace
