#include "CVirtualTerminal.h"
#include "CaseName.h"
#include "GameRun.h"
#include "GameScreen.h"
#include "LinkRun.h"
#include "console/emulated/CFramePacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------------
// The pacing on its own.

namespace {

// A pacer that has measured a link: the round trip of an empty link, by the request at the start,
// and the rate, by a large frame (an introduction box) whose answer came as the rate lets it.
struct CMeasured {
    CFramePacer pacer;
    long long now;  // when the measuring was over
};

CMeasured Measured(long long roundTripMs, double bytesPerMs)
{
    constexpr std::size_t box = 1000;
    CFramePacer pacer;
    pacer.AskedAlone(0);
    pacer.Answered(roundTripMs);
    pacer.Wrote(roundTripMs, box, true, false);
    const long long answeredAt = 2 * roundTripMs + std::llround(static_cast<double>(box) / bytesPerMs);
    pacer.Answered(answeredAt);
    return {pacer, answeredAt};
}

// Frames of `bytes`, one every 50 ms from `from` to `until` as they may go, their requests answered
// `answerMs` after they went; returns when the last answer came.
long long PlayFrames(CFramePacer& pacer, long long from, long long until, std::size_t bytes, long long answerMs)
{
    std::vector<long long> owed;
    long long now = from;
    for (; now < until || !owed.empty(); ++now) {
        while (!owed.empty() && owed.front() <= now) {
            pacer.Answered(now);
            owed.erase(owed.begin());
        }
        if (now < until && (now - from) % 50 == 0 && pacer.MaySend(now)) {
            const bool ask = pacer.ShouldAsk(now, bytes, false);
            pacer.Wrote(now, bytes, ask, false);
            if (ask)
                owed.push_back(now + answerMs);
        }
    }
    return now;
}

}  // namespace

TEST(FramePacerTest, AsksOnceASecondWhileTheTerminalKeepsUp)
{
    CFramePacer pacer;
    pacer.AskedAlone(0);
    pacer.Answered(1);
    EXPECT_TRUE(pacer.MaySend(50));
    EXPECT_FALSE(pacer.ShouldAsk(50, 40, false)) << "asked at the start";
    EXPECT_TRUE(pacer.ShouldAsk(1000, 40, false));
    pacer.Wrote(1000, 40, true, false);
    EXPECT_TRUE(pacer.MaySend(1050));
    EXPECT_FALSE(pacer.ShouldAsk(2050, 40, false)) << "one request at a time";
    pacer.Answered(1052);
    EXPECT_FALSE(pacer.ShouldAsk(1999, 40, false));
    EXPECT_TRUE(pacer.ShouldAsk(2000, 40, false));
}

// What the answers take beyond the round trip of an empty link is the time the frames waited in
// queues: a far link's answers are not late, however long they take.
TEST(FramePacerTest, JudgesLatenessAgainstTheLinksOwnRoundTrip)
{
    constexpr long long roundTrip = 500;
    CMeasured link = Measured(roundTrip, 100);
    CFramePacer& pacer = link.pacer;
    const long long at = link.now + CFramePacer::checkEveryMs;
    ASSERT_TRUE(pacer.ShouldAsk(at, 40, false));
    pacer.Wrote(at, 40, true, false);
    EXPECT_TRUE(pacer.MaySend(at + roundTrip + CFramePacer::lateMs - 1));
    EXPECT_FALSE(pacer.MaySend(at + roundTrip + CFramePacer::lateMs)) << "the answer is late: the frames wait";
    pacer.Answered(at + roundTrip + CFramePacer::lateMs - 2);
    EXPECT_TRUE(pacer.MaySend(at + roundTrip + CFramePacer::lateMs));
    EXPECT_FALSE(pacer.ShouldAsk(at + roundTrip + CFramePacer::lateMs, 40, false)) << "it kept up: once a second";

    const long long later = at + 2 * CFramePacer::checkEveryMs;
    pacer.Wrote(later, 40, pacer.ShouldAsk(later, 40, false), false);
    pacer.Answered(later + roundTrip + CFramePacer::lateMs);
    EXPECT_TRUE(pacer.ShouldAsk(later + roundTrip + CFramePacer::lateMs, 40, false)) << "behind: every frame asks";
}

// Behind, a frame goes while fewer bytes are unanswered than the link carries in a round trip:
// a slow near link gets one frame an answer, a slow far one a few, a fast far one every frame.
struct CWindowCase {
    const char* name;
    long long roundTripMs;
    double bytesPerMs;
    int framesOut;  // frames of 40 bytes unanswered before the next waits
};

class HeldToTheRoundTrip : public ::testing::TestWithParam<CWindowCase> {};

TEST_P(HeldToTheRoundTrip, KeepsOneRoundTripOfBytesUnanswered)
{
    const CWindowCase& link = GetParam();
    CMeasured measured = Measured(link.roundTripMs, link.bytesPerMs);
    CFramePacer& pacer = measured.pacer;
    // An answer late by a whole second: behind.
    const long long at = measured.now + CFramePacer::checkEveryMs;
    pacer.Wrote(at, 40, true, false);
    long long now = at + link.roundTripMs + 1000;
    pacer.Answered(now);
    int framesOut = 0;
    for (; framesOut < 100 && pacer.MaySend(now); ++framesOut) {
        ASSERT_TRUE(pacer.ShouldAsk(now, 40, false)) << "behind, every frame asks";
        pacer.Wrote(now, 40, true, false);
    }
    EXPECT_EQ(framesOut, link.framesOut);
    pacer.Answered(now + link.roundTripMs);
    EXPECT_TRUE(pacer.MaySend(now + link.roundTripMs)) << "an answer lets the next go";
}

INSTANTIATE_TEST_SUITE_P(Links, HeldToTheRoundTrip,
                         ::testing::Values(CWindowCase{"At2400BaudNear", 17, 0.24, 1},
                                           CWindowCase{"At2400Baud150MsAway", 300, 0.24, 2},
                                           CWindowCase{"At2400Baud250MsAway", 500, 0.24, 3},
                                           CWindowCase{"At100000BytesPerSecond250MsAway", 500, 100, 100}),
                         CaseName<CWindowCase>);

// A large frame (a box, a repaint) asks whenever it goes, and the frames after it are held to the
// round trip until it is answered: a terminal that has stopped reading is never sent more than its
// own queue holds, a far one with bandwidth to spare gets them all.
TEST(FramePacerTest, AFrameAfterALargeOneIsHeldToTheRoundTrip)
{
    CMeasured near = Measured(5, 20);
    EXPECT_TRUE(near.pacer.ShouldAsk(near.now + 10, CFramePacer::largeFrameBytes, false));
    near.pacer.Wrote(near.now + 10, CFramePacer::largeFrameBytes, true, false);
    EXPECT_FALSE(near.pacer.MaySend(near.now + 11));
    near.pacer.Answered(near.now + 10 + 5 + 26);
    EXPECT_TRUE(near.pacer.MaySend(near.now + 41));
    EXPECT_FALSE(near.pacer.ShouldAsk(near.now + 60, 40, false)) << "answered: once a second again";

    CMeasured far = Measured(500, 100);
    far.pacer.Wrote(far.now + 10, CFramePacer::largeFrameBytes, true, false);
    EXPECT_TRUE(far.pacer.MaySend(far.now + 60));
    EXPECT_TRUE(far.pacer.ShouldAsk(far.now + 60, 40, false)) << "until it is answered, every frame asks";
}

// Asked once at the start, a terminal has answered by the time the first key comes where it answers
// at all: one that has not is sent every frame, and asked again now and then.
TEST(FramePacerTest, ATerminalThatHasNotAnsweredIsSentEveryFrameAndAskedNowAndThen)
{
    CFramePacer pacer;
    pacer.AskedAlone(0);
    EXPECT_FALSE(pacer.Owed());
    std::vector<long long> asked;
    for (long long now = 0; now < 80000; now += 10) {
        EXPECT_TRUE(pacer.MaySend(now));
        EXPECT_FALSE(pacer.ShouldAsk(now, 40, false)) << "no request piles up behind the unanswered one";
        if (pacer.ShouldAskAgain(now)) {
            pacer.AskedAlone(now);
            asked.push_back(now);
        }
    }
    EXPECT_EQ(asked, (std::vector<long long>{1000, 3000, 7000, 15000, 31000, 51000, 71000}));
    pacer.Answered(71100);
    EXPECT_TRUE(pacer.MaySend(71100));
    EXPECT_TRUE(pacer.ShouldAsk(71100, 40, false)) << "it answers after all: held to the round trip until it tells more";
}

// An answer long overdue may have been lost: asked again once the retransmit time has passed beyond
// what the frame's bytes need, then each time after twice as long, then every 20 s for as long as
// none comes; the frames wait meanwhile.
TEST(FramePacerTest, AsksAgainForAnOverdueAnswerForAsLongAsNoneComes)
{
    CMeasured link = Measured(100, 100);
    CFramePacer& pacer = link.pacer;
    const long long at = link.now + CFramePacer::checkEveryMs;
    pacer.Wrote(at, 40, true, false);
    std::vector<long long> again;
    for (long long now = at; now < at + 80000; ++now) {
        if (now >= at + 100 + CFramePacer::lateMs) {
            EXPECT_FALSE(pacer.MaySend(now)) << now - at << " ms after the frame";
        }
        if (pacer.ShouldAskAgain(now)) {
            pacer.AskedAlone(now);
            again.push_back(now - at);
        }
    }
    EXPECT_EQ(again, (std::vector<long long>{1000, 3000, 7000, 15000, 31000, 51000, 71000}));
    EXPECT_EQ(pacer.NextChange(), at + 91000);
    pacer.Answered(at + 80000);
    EXPECT_TRUE(pacer.MaySend(at + 80000)) << "an answer lets the frames go";
}

// RFC 6298's smoothed answer time and variation, within bounds: answers that take long once no
// longer delay asking again for ever, and a stall that ended only once asked again measures nothing.
TEST(FramePacerTest, TheTimeBeforeAskingAgainDecays)
{
    // Answers slower than the bound wait the most, and once they are quick again the least.
    CMeasured link = Measured(100, 100);
    CFramePacer& pacer = link.pacer;
    long long now = PlayFrames(pacer, link.now, link.now + 60000, 40, 3000);
    // Beyond the few milliseconds the frame's bytes take.
    const auto askAgainAfter = [&](long long at) {
        EXPECT_TRUE(pacer.ShouldAsk(at, 40, false));
        pacer.Wrote(at, 40, true, false);
        const long long after = pacer.NextChange() - at;
        pacer.Answered(at + 100);
        return after;
    };
    EXPECT_NEAR(askAgainAfter(now + CFramePacer::checkEveryMs), CFramePacer::askAgainMostMs, 5);
    now = PlayFrames(pacer, now + CFramePacer::checkEveryMs + 100, now + 60000, 40, 100);
    EXPECT_NEAR(askAgainAfter(now + CFramePacer::checkEveryMs), CFramePacer::askAgainLeastMs, 5);

    // Answers held for 12 s, given once asked again; then an answer lost is asked for again soon.
    now += CFramePacer::checkEveryMs + 100;
    pacer.Wrote(now, 40, true, false);
    for (const long long end = now + 12000; now < end; ++now)
        if (pacer.ShouldAskAgain(now))
            pacer.AskedAlone(now);
    pacer.Answered(now);
    now = PlayFrames(pacer, now, now + 5000, 40, 100);
    EXPECT_NEAR(askAgainAfter(now + CFramePacer::checkEveryMs), CFramePacer::askAgainLeastMs, 5);
}

// A terminal stopped for a while answers every request it was sent once it runs again, those given
// up included: their answers, coming before the newest's, count as answers but measure nothing, so
// that the frames that follow are not taken for a link's round trip.
TEST(FramePacerTest, AnswersToRequestsGivenUpMeasureNothing)
{
    constexpr long long roundTrip = 300;
    CMeasured link = Measured(roundTrip, 100);
    CFramePacer& pacer = link.pacer;
    long long now = link.now + CFramePacer::checkEveryMs;
    pacer.Wrote(now, 40, true, false);
    int requests = 1;
    for (const long long end = now + 12000; now < end; ++now)
        if (pacer.ShouldAskAgain(now)) {
            pacer.AskedAlone(now);
            ++requests;
        }
    ASSERT_GE(requests, 4);
    // The first answer comes; the next frame goes, and the others come just after it.
    pacer.Answered(now);
    ASSERT_TRUE(pacer.MaySend(now));
    pacer.Wrote(now, 40, pacer.ShouldAsk(now, 40, false), false);
    for (int answer = 1; answer < requests; ++answer)
        pacer.Answered(now + 1);
    // The frames go on, each answered a round trip after it went: not behind.
    now = PlayFrames(pacer, now + 50, now + 3000, 40, roundTrip);
    EXPECT_FALSE(pacer.ShouldAsk(now, 40, false)) << "the link's round trip taken for time waiting in queues";
}

// While frames are held to the round trip, a request goes ahead of a frame once a span, when
// nothing is on the way, to measure the link empty: answers to frames take their own bytes' time.
TEST(FramePacerTest, MeasuresTheEmptyLinkOnceASpanWhileHeld)
{
    // At 2,400 baud the box's answer took its 4 s: behind.
    CMeasured link = Measured(17, 0.24);
    CFramePacer& pacer = link.pacer;
    EXPECT_FALSE(pacer.ShouldMeasure(link.now)) << "measured at the start";
    long long now = CFramePacer::leastRoundTripSpanMs;
    ASSERT_TRUE(pacer.ShouldAsk(now, 60, false));
    pacer.Wrote(now, 60, true, false);
    EXPECT_FALSE(pacer.ShouldMeasure(now + 10)) << "a frame on the way";
    pacer.Answered(now += 17 + 250);
    EXPECT_TRUE(pacer.ShouldMeasure(now));
    pacer.AskedAlone(now);
    EXPECT_TRUE(pacer.MaySend(now)) << "the frame goes right behind it";
    pacer.Wrote(now, 60, true, false);
    pacer.Answered(now + 17);
    pacer.Answered(now + 17 + 250);
    EXPECT_FALSE(pacer.ShouldMeasure(now + 17 + 250)) << "measured";
    EXPECT_TRUE(pacer.ShouldAsk(now + 17 + 250, 60, false)) << "its 250 ms beyond the empty link's 17 ms: still behind";

    // Keeping up, the answers to frames a second apart measure it well enough.
    CMeasured far = Measured(500, 100);
    EXPECT_FALSE(far.pacer.ShouldMeasure(far.now + CFramePacer::leastRoundTripSpanMs));
}

// The way out waits for an owed answer as long as the link's round trip says.
TEST(FramePacerTest, AnAnswerIsOwedForTheLinksRoundTrip)
{
    CFramePacer never;
    never.AskedAlone(0);
    EXPECT_FALSE(never.Owed()) << "a terminal that has not answered owes nothing";

    CMeasured link = Measured(600, 100);
    EXPECT_FALSE(link.pacer.Owed());
    const long long at = link.now + CFramePacer::checkEveryMs;
    link.pacer.Wrote(at, 40, true, false);
    ASSERT_TRUE(link.pacer.Owed());
    EXPECT_GE(link.pacer.OwedUntil(), at + 600 + CFramePacer::lateMs);
    EXPECT_LE(link.pacer.OwedUntil(), at + 600 + CFramePacer::askAgainMostMs);
    link.pacer.Answered(at + 600);
    EXPECT_FALSE(link.pacer.Owed());
}

// ---------------------------------------------------------------------------------------------
// The game over a slow link, on virtual time (see LinkRun.h).

namespace {

using EFault = CAnswerFault::EKind;

// What a case's run must show; -1: not judged. Times in ms.
struct CBounds {
    long long mostBehind = -1;        // from 10 s on, the screen never further behind the game
    double leastFramesPerSecond = 0;  // frames on the screen a second from 10 to 30 s
    long long medianKey = -1;         // from Tab to the screen
    long long slowestKey = -1;
    long long court = -1;                // from Space to the court on the screen
    long long longestPause = -1;         // between frames, where the answers were not late or stopped
    long long resumed = -1;              // from the first answer after a stall to a frame on the screen
    double mostHeldBytesPerSecond = -1;  // while the answers stall
};

struct CLinkCase {
    const char* name;
    CLink link;
    std::vector<CAnswerFault> faults;
    CBounds bounds;
};

constexpr int farRate = 100000;
// Answers that tell no position: another final byte, three numbers, a private parameter.
constexpr const char* anotherFinalByte = "\x1b[12;40r";
constexpr const char* threeNumbers = "\x1b[12;40;1R";
constexpr const char* privateParameter = "\x1b[?12;40R";

// A far link's bounds: every frame, a key on the screen within two crossings and 150 ms.
CBounds Far(long long delayMs)
{
    return {.leastFramesPerSecond = 18, .medianKey = 2 * delayMs + 150, .slowestKey = 2 * delayMs + 250};
}

// Answers that stop and then come again: frames again soon after the first new answer, and next to
// nothing sent while they wait.
CBounds Resumes()
{
    return {.resumed = 3000, .mostHeldBytesPerSecond = 10};
}

// A terminal that never answers, or answers what is no position: the court at once, every frame.
CBounds Unanswered()
{
    return {.leastFramesPerSecond = 19, .court = 500};
}

// A link that carries fewer frames than the game draws (the changes go out together), and one
// that just keeps up: at 960 bytes a second a frame of the game's 20 takes about 50 bytes with the
// requests, its bright solid cells in a background of their own, so that the link carries at most
// about 19 of them a second.
constexpr CBounds coalescing{.mostBehind = 1000, .leastFramesPerSecond = 2, .medianKey = 500, .slowestKey = 1000};
constexpr CBounds keepingUp{.mostBehind = 500, .leastFramesPerSecond = 18, .medianKey = 200, .slowestKey = 300};

const CLinkCase linkCases[] = {
    {"At240BytesPerSecondBuffered", {240}, {}, coalescing},
    {"At240BytesPerSecondWithAFullQueue", {240, 4096}, {}, coalescing},
    {"At960BytesPerSecondBuffered", {960}, {}, keepingUp},
    {"At960BytesPerSecondWithAFullQueue", {960, 4096}, {}, keepingUp},
    {"At240BytesPerSecond150MsAway", {240, 0, 150}, {}, {.mostBehind = 1500, .leastFramesPerSecond = 2, .medianKey = 1000}},
    // Far, with bandwidth to spare: every frame.
    {"At100000BytesPerSecond50MsAway", {farRate, 0, 50}, {}, Far(50)},
    {"At100000BytesPerSecond100MsAway", {farRate, 0, 100}, {}, Far(100)},
    {"At100000BytesPerSecond250MsAway", {farRate, 0, 250}, {}, Far(250)},
    {"At100000BytesPerSecond300MsAway", {farRate, 0, 300}, {}, Far(300)},
    // The answers fail.
    {"At240BytesPerSecondNeverAnsweringWithASmallQueue",
     {240, 128},
     {{EFault::never}},
     {.mostBehind = 1500, .leastFramesPerSecond = 2, .medianKey = 1000, .slowestKey = 2500}},
    {"NeverAnswering", {farRate, 0, 50}, {{EFault::never}}, Unanswered()},
    {"AnsweringWithAnotherFinalByte", {farRate, 0, 50}, {{EFault::wrong, 0, 0, anotherFinalByte}}, Unanswered()},
    {"AnsweringWithThreeNumbers", {farRate, 0, 50}, {{EFault::wrong, 0, 0, threeNumbers}}, Unanswered()},
    {"AnsweringWithAPrivateParameter", {farRate, 0, 50}, {{EFault::wrong, 0, 0, privateParameter}}, Unanswered()},
    {"AnswersStoppedFor2Seconds", {farRate, 0, 100}, {{EFault::stopped, 8000, 2000}}, Resumes()},
    {"AnswersStoppedFor5Seconds", {farRate, 0, 100}, {{EFault::stopped, 8000, 5000}}, Resumes()},
    {"AnswersStoppedFor10Seconds", {farRate, 0, 100}, {{EFault::stopped, 8000, 10000}}, Resumes()},
    {"AnswersStoppedFor30Seconds", {farRate, 0, 100}, {{EFault::stopped, 8000, 30000}}, Resumes()},
    {"AnswersStoppedFor10SecondsOnASlowLink", {240}, {{EFault::stopped, 8000, 10000}}, Resumes()},
    {"AnswerLost", {farRate, 0, 100}, {{EFault::lost, 8000}}, {.longestPause = 3000}},
    {"AnswersLateFor12SecondsThenOneLost",
     {farRate, 0, 100},
     {{EFault::late, 8000, 12000}, {EFault::lost, 22000}},
     {.longestPause = 3000, .resumed = 3000}},
    {"AnswersLateFor10MinutesThenOneLost",
     {farRate, 0, 100},
     {{EFault::late, 8000, 600000}, {EFault::lost, 610000}},
     {.longestPause = 3000, .resumed = 3000}},
    {"AnswersLateFor12SecondsThenOneLostOnASlowLink",
     {240},
     {{EFault::late, 8000, 12000}, {EFault::lost, 22000}},
     {.longestPause = 3000, .resumed = 3000}},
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
    const CBounds& bounds = link.bounds;
    const CLinkRun run = PlayOverALink(link.link, link.faults);
    std::string times;
    for (long long key : run.keyMs)
        times.append(" ").append(std::to_string(key));
    const long long median = MedianKeyMs(run.keyMs);
    std::printf("[ FIGURE   ] %s: at most %lld ms behind, %.1f frames a second, Tab to the screen in%s ms (median %lld), "
                "the court %lld ms after Space, frames at most %lld ms apart, again %lld ms after the first new answer, "
                "%.1f bytes a second while the answers stall, %d answers after the end\n",
                link.name, run.mostBehindMs, run.framesPerSecond, times.c_str(), median, run.courtMs, run.longestPauseMs,
                run.resumedMs, run.heldBytesPerSecond, run.answersAfterExit);
    if (bounds.mostBehind >= 0) {
        EXPECT_LE(run.mostBehindMs, bounds.mostBehind);
    }
    EXPECT_GE(run.framesPerSecond, bounds.leastFramesPerSecond);
    if (bounds.medianKey >= 0) {
        for (long long key : run.keyMs)
            EXPECT_GE(key, 0) << "a Tab never reached the screen";
        EXPECT_LE(median, bounds.medianKey) << times;
    }
    if (bounds.slowestKey >= 0) {
        EXPECT_LE(*std::max_element(run.keyMs.begin(), run.keyMs.end()), bounds.slowestKey) << times;
    }
    if (bounds.court >= 0) {
        EXPECT_GE(run.courtMs, 0) << "the court never showed";
        EXPECT_LE(run.courtMs, bounds.court);
    }
    if (bounds.longestPause >= 0) {
        EXPECT_LE(run.longestPauseMs, bounds.longestPause);
    }
    if (bounds.resumed >= 0) {
        EXPECT_GE(run.resumedMs, 0);
        EXPECT_LE(run.resumedMs, bounds.resumed);
    }
    if (bounds.mostHeldBytesPerSecond >= 0) {
        EXPECT_LE(run.heldBytesPerSecond, bounds.mostHeldBytesPerSecond);
    }
    EXPECT_EQ(run.answersAfterExit, 0) << "an answer reached the terminal after it was handed back";

    // Once the link has caught up, the screen is the one a fast terminal shows at the end.
    CVirtualTerminal fast;
    fast.Type(run.spaceAt, " ");
    for (long long at : linkTabTimes)
        fast.Type(run.spaceAt + at, "\t");
    fast.Type(run.spaceAt + run.escAt, "\x1b");
    fast.SetMaxFrames(MostFrames(run.escAt));
    PlayGame(fast);
    EXPECT_TRUE(run.restored);
    EXPECT_TRUE(SameScreen(run.finalScreen, fast.Screen()));
}

INSTANTIATE_TEST_SUITE_P(Links, SlowLink, ::testing::ValuesIn(linkCases), CaseName<CLinkCase>);
