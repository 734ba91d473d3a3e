#include "CVirtualTerminal.h"
#include "CaseName.h"
#include "GameRun.h"
#include "GameScreen.h"
#include "LinkRun.h"
#include "console/emulated/CFramePacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------------
// The pacing on its own.

TEST(FramePacerTest, AsksOnceASecondWhileTheTerminalKeepsUp)
{
    CFramePacer pacer;
    EXPECT_TRUE(pacer.ShouldAsk(0, 40)) << "the first frame asks";
    pacer.Asked(0, 40);
    EXPECT_TRUE(pacer.MaySend(10));
    EXPECT_FALSE(pacer.ShouldAsk(10, 40)) << "one request at a time";
    pacer.Answered(12);
    EXPECT_TRUE(pacer.MaySend(50));
    EXPECT_FALSE(pacer.ShouldAsk(999, 40));
    EXPECT_TRUE(pacer.ShouldAsk(1000, 40));
}

TEST(FramePacerTest, HoldsFramesWhileAnAnswerIsLateAndAsksEveryFrameOnceBehind)
{
    CFramePacer pacer;
    pacer.Asked(0, 40);
    pacer.Answered(5);
    pacer.Asked(1000, 40);
    EXPECT_TRUE(pacer.MaySend(1000 + CFramePacer::lateMs - 1));
    EXPECT_FALSE(pacer.MaySend(1000 + CFramePacer::lateMs));
    EXPECT_FALSE(pacer.MaySend(100000)) << "a terminal that answered before is waited for";
    EXPECT_EQ(pacer.NextChange(1100), 1000 + CFramePacer::askAgainMs) << "when to ask again";
    pacer.Answered(1300);
    EXPECT_TRUE(pacer.MaySend(1300));
    EXPECT_TRUE(pacer.ShouldAsk(1300, 40)) << "behind: the next frame asks at once";
    pacer.Asked(1300, 40);
    pacer.Answered(1310);
    EXPECT_FALSE(pacer.ShouldAsk(1350, 40)) << "caught up: once a second again";
}

// A large frame (a box, a repaint) asks whenever it goes, and the next waits for its answer: a
// terminal that has stopped reading is never sent more than its own queue holds.
TEST(FramePacerTest, AFrameAfterALargeOneWaitsForItsAnswer)
{
    CFramePacer pacer;
    pacer.Asked(0, 40);
    pacer.Answered(1);
    EXPECT_FALSE(pacer.ShouldAsk(50, 40));
    EXPECT_TRUE(pacer.ShouldAsk(50, CFramePacer::largeFrameBytes));
    pacer.Asked(50, CFramePacer::largeFrameBytes);
    EXPECT_FALSE(pacer.MaySend(51));
    pacer.Answered(53);
    EXPECT_TRUE(pacer.MaySend(53));
    pacer.Asked(1100, 40);
    EXPECT_TRUE(pacer.MaySend(1101)) << "a small frame's next need not wait";
    EXPECT_TRUE(pacer.ShouldAsk(1120, CFramePacer::largeFrameBytes)) << "a large frame asks whatever is out";
    pacer.Asked(1120, CFramePacer::largeFrameBytes);
    pacer.Answered(1121);
    EXPECT_FALSE(pacer.MaySend(1122)) << "the large frame's answer has not come yet";
    pacer.Answered(1123);
    EXPECT_TRUE(pacer.MaySend(1123));
}

TEST(FramePacerTest, ATerminalThatNeverAnswersIsNotWaitedForLong)
{
    CFramePacer pacer;
    pacer.Asked(0, 40);
    EXPECT_FALSE(pacer.MaySend(CFramePacer::lateMs));
    EXPECT_EQ(pacer.NextChange(100), CFramePacer::firstAnswerMs);
    EXPECT_TRUE(pacer.MaySend(CFramePacer::firstAnswerMs));
    EXPECT_EQ(pacer.NextChange(CFramePacer::firstAnswerMs), -1);
    EXPECT_FALSE(pacer.ShouldAsk(100000, 40)) << "no request piles up behind the unanswered one";
    pacer.Answered(5000);
    EXPECT_TRUE(pacer.ShouldAsk(5000, 40)) << "late, but an answer: it answers after all";
}

// An answer long overdue may have been lost: asked again, each time after twice as long, a few
// times, and never before four times the slowest answer yet, which a slow link takes.
TEST(FramePacerTest, AsksAgainForAnOverdueAnswerEachTimeLater)
{
    CFramePacer pacer;
    pacer.Asked(0, 40);
    pacer.Answered(1);
    pacer.Asked(1000, 40);
    std::vector<long long> again;
    for (long long now = 1000; now < 20000; now += 10)
        if (pacer.ShouldAskAgain(now)) {
            pacer.AskedAgain(now);
            again.push_back(now);
        }
    EXPECT_EQ(again, (std::vector<long long>{2000, 4000, 8000})) << "then the terminal is left alone";
    EXPECT_FALSE(pacer.MaySend(8001)) << "asking again lets no frame go";
    EXPECT_EQ(pacer.NextChange(20000), -1);
    EXPECT_FALSE(pacer.MaySend(20000)) << "the frames still wait";
    pacer.Answered(8005);
    pacer.Asked(21000, 40);
    EXPECT_FALSE(pacer.ShouldAskAgain(21000 + CFramePacer::askAgainMs - 1));
    EXPECT_TRUE(pacer.ShouldAskAgain(21000 + CFramePacer::askAgainMs)) << "an answer starts it afresh";
    pacer.Answered(24000);
    pacer.Asked(30000, 40);
    EXPECT_FALSE(pacer.ShouldAskAgain(30000 + 4 * 3000 - 1)) << "an answer took 3 s once";
    EXPECT_TRUE(pacer.ShouldAskAgain(30000 + 4 * 3000));
}

// ---------------------------------------------------------------------------------------------
// The game over a slow link, on virtual time (see LinkRun.h).

namespace {

struct CLinkCase {
    const char* name;
    int bytesPerSecond;
    std::size_t holds;  // 0: without limit
    bool answers;       // the terminal answers cursor position requests
    // Bounds from 10 s on: the screen never further behind the game, frames on the screen per
    // second at least, and the median and slowest time from Tab to the screen.
    long long mostBehindMs;
    double leastFramesPerSecond;
    long long medianKeyMs;
    long long slowestKeyMs;
};

// At 960 bytes a second a frame of the game's 20 takes about 50 bytes with the requests, its bright
// solid cells in a background of their own: 18 and a half frames a second get through.
const CLinkCase linkCases[] = {
    {"At240BytesPerSecondBuffered", 240, 0, true, 1000, 2, 500, 1000},
    {"At240BytesPerSecondWithAFullQueue", 240, 4096, true, 1000, 2, 500, 1000},
    {"At960BytesPerSecondBuffered", 960, 0, true, 500, 18, 200, 300},
    {"At960BytesPerSecondWithAFullQueue", 960, 4096, true, 500, 18, 200, 300},
    // No answer ever comes: only the queue that fills tells that the terminal is behind, once the
    // frames have waited a while for a first answer.
    {"At240BytesPerSecondNeverAnsweringWithASmallQueue", 240, 128, false, 1500, 2, 1000, 2500},
};

// Every cell looks the same, and the cursor is at the same place: what a person sees.
testing::AssertionResult SameScreen(const CVtScreen& shown, const CVtScreen& expected)
{
    for (int y = 0; y < expected.Rows(); ++y)
        for (int x = 0; x < expected.Columns(); ++x)
            if (!Looks(shown.At(x, y), expected.At(x, y)))
                return testing::AssertionFailure() << "(" << x << ", " << y << ") differs; over the link:\n"
                                                   << shown.Picture() << "on a fast terminal:\n"
                                                   << expected.Picture();
    if (shown.CursorX() != expected.CursorX() || shown.CursorY() != expected.CursorY())
        return testing::AssertionFailure() << "the cursor differs";
    return testing::AssertionSuccess();
}

class SlowLink : public ::testing::TestWithParam<CLinkCase> {};

}  // namespace

TEST_P(SlowLink, KeepsTheScreenCloseBehindTheGame)
{
    const CLinkCase& link = GetParam();
    const CLinkRun run = PlayOverALink(link.bytesPerSecond, link.holds, link.answers);
    EXPECT_LE(run.mostBehindMs, link.mostBehindMs);
    EXPECT_GE(run.framesPerSecond, link.leastFramesPerSecond);
    std::string times;
    for (long long key : run.keyMs) {
        EXPECT_GE(key, 0) << "a Tab never reached the screen";
        times.append(" ").append(std::to_string(key));
    }
    const long long median = MedianKeyMs(run.keyMs);
    EXPECT_LE(median, link.medianKeyMs) << times;
    EXPECT_LE(*std::max_element(run.keyMs.begin(), run.keyMs.end()), link.slowestKeyMs) << times;
    std::printf("[ FIGURE   ] %s: at most %lld ms behind, %.1f frames a second, Tab to the screen in%s ms (median %lld)\n",
                link.name, run.mostBehindMs, run.framesPerSecond, times.c_str(), median);

    // Once the link has caught up, the screen is the one a fast terminal shows at the end.
    CVirtualTerminal fast;
    fast.Type(run.spaceAt, " ");
    for (long long at : linkTabTimes)
        fast.Type(run.spaceAt + at, "\t");
    fast.Type(run.spaceAt + linkEscAt, "\x1b");
    PlayGame(fast);
    EXPECT_TRUE(run.restored);
    EXPECT_TRUE(SameScreen(run.finalScreen, fast.Screen()));
}

INSTANTIATE_TEST_SUITE_P(Links, SlowLink, ::testing::ValuesIn(linkCases), CaseName<CLinkCase>);
