// The real game behind a slow or far link (paddle_slow_link, in a tmux pane that is the terminal
// at its far end): the screen stays close behind the game, keys reach the screen soon, frames flow
// again once answers that stopped come again, and the game ends with the screen complete, the
// terminal handed back and no answer left for the shell.
#include "CPaneGame.h"
#include "CScratchDirectory.h"
#include "CVirtualTerminal.h"
#include "CaseName.h"
#include "GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <map>
#include <sstream>
#include <thread>
#include <tuple>

namespace {

using namespace std::chrono_literals;
using CClock = std::chrono::steady_clock;

// Space once the introduction box is on the screen; from then Tab at 5, 15 and 25 s and again a
// second later each time (the cheat mode off only while the ball is far from the pad, so that the
// ball's way stays the same), Esc at 32 s.
constexpr std::chrono::milliseconds tabTimes[] = {5000ms, 6000ms, 15000ms, 16000ms, 25000ms, 26000ms};
constexpr auto escAt = 32000ms;
// The game's frame, as measured on this kind of machine: its sleep and what it draws.
constexpr double frameMs = 50.25;
// A write of a request alone, not a frame.
constexpr std::size_t requestSize = 4;

long long Ms(CClock::duration duration)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
}

long long NowMs()
{
    return Ms(CClock::now().time_since_epoch());
}

// What the status bar says of the ball and the scores, which tells the frame.
using CFrameKey = std::tuple<int, int, int, int>;
CFrameKey KeyOf(const CStatus& status)
{
    return {status.ballX, status.ballY, status.playerScore, status.computerScore};
}

// The frame at which each status bar shows, from the same game played on a fast virtual
// terminal with the same keys: the game goes the same way whatever the link.
std::map<CFrameKey, int> FramesOfTheGame()
{
    CVirtualTerminal terminal;
    terminal.Type(0, " ");
    for (const auto at : tabTimes)
        terminal.Type(at.count(), "\t");
    terminal.Type(escAt.count(), "\x1b");
    PlayGame(terminal);
    std::map<CFrameKey, int> frames;
    for (std::size_t frame = 0; frame < terminal.Frames().size(); ++frame)
        frames.emplace(KeyOf(ReadStatus(terminal.Frames()[frame].screen)), static_cast<int>(frame));
    return frames;
}

// The relay: its rate, "buffered" or "paced" (paddle_slow_link's modes), the time across each
// way, and what the terminal's answers become on the way ("right", "never", "wrong").
struct CRelay {
    int bytesPerSecond;
    const char* mode = "buffered";
    long long delayMs = 0;
    const char* answers = "right";
};

// The real game behind the relay in a tmux pane. A shell runs it and then keeps the terminal for a
// moment as the game handed it back, so that an answer that came too late shows on the screen as
// the terminal echoes it, as it would reach the shell.
class CRelayedGame {
public:
    explicit CRelayedGame(const CRelay& relay)
        : directory("link"),
          status(directory.Path() + "/status"),
          log(directory.Path() + "/log"),
          pane("exec env LC_ALL=C.UTF-8 " +
               ShellCommand({PADDLE_SLOW_LINK, "--delay", std::to_string(relay.delayMs), "--answers", relay.answers,
                             std::to_string(relay.bytesPerSecond), relay.mode, status, log, "/bin/sh", "-c",
                             "\"$0\"; status=$?; sleep 2; exit $status", PADDLE_BINARY}))
    {
    }

    CTmux& Pane() { return pane; }

    // Space once the introduction box is on the screen; whether it came.
    bool StartPlaying()
    {
        if (!pane.WaitFor([](const CVtScreen& screen) { return ShownBox(screen) == &introBox; }, 20s))
            return false;
        pane.SendKeys({"Space"});
        return true;
    }

    // Sends the relay a signal: SIGUSR1 starts or ends answers thrown away, SIGUSR2 output held.
    void Signal(int signal) { kill(std::stoi(pane.Query("#{pane_pid}")), signal); }

    // Esc, and the exit status the relay writes once the game and the shell after it have ended
    // and everything has come through.
    std::string End()
    {
        pane.SendKeys({"Escape"});
        std::string exitStatus;
        PollUntil(
            [&] {
                exitStatus = RunCommand("cat " + ShellQuote(status) + " 2>/dev/null");
                return !exitStatus.empty();
            },
            20s);
        return exitStatus;
    }

    // The relay's record, in ms of the monotonic clock: each frame on the terminal, with its size
    // (a request alone too, in MODE "buffered"), and each answer handed to the game.
    struct CRecord {
        std::vector<std::pair<long long, std::size_t>> pieces;
        std::vector<long long> answers;

        std::vector<long long> Frames(long long from, long long to) const
        {
            std::vector<long long> frames;
            for (const auto& [at, size] : pieces)
                if (size > requestSize && at >= from && at < to)
                    frames.push_back(at);
            return frames;
        }
    };
    CRecord Record() const
    {
        CRecord record;
        std::istringstream lines(RunCommand("cat " + ShellQuote(log)));
        for (std::string kind; lines >> kind;) {
            long long at = 0;
            lines >> at;
            if (kind == "frame") {
                std::size_t size = 0;
                lines >> size;
                record.pieces.emplace_back(at, size);
            } else {
                record.answers.push_back(at);
            }
        }
        return record;
    }

private:
    CScratchDirectory directory;
    std::string status;
    std::string log;
    CTmux pane;
};

// Checks that the game ended well: status 0, the last screen complete, the cursor shown, and no
// answer echoed after it (a late one reaches the shell so).
void ExpectEndedWell(CRelayedGame& game)
{
    EXPECT_EQ(game.End(), "0") << "the game did not end as by Esc";
    const CVtScreen last = game.Pane().Screen();
    EXPECT_TRUE(ShowsFrame(CVtScreen(last, 80, 24))) << "the last screen is not complete\n" << last.Picture();
    EXPECT_EQ(game.Pane().Query("#{cursor_flag}"), "1");
    for (int row = 0; row < last.Rows(); ++row)
        EXPECT_EQ(last.Text(0, row, last.Columns()).find("^["), std::string::npos)
            << "an answer reached the terminal after the game had handed it back\n"
            << last.Picture();
}

struct CLinkCase {
    const char* name;
    CRelay relay;
    // Bounds from 10 s on, with room for a loaded machine (where the game's frames run late, the
    // lag read off its frame count grows with them): the screen never further behind, the frames
    // shown a second from 10 to 30 s at least (where the relay tells), the median time from Tab to
    // the screen at most. Without the pacing the screen is 20 s and more behind at 2,400 baud, and
    // a far link shows a frame a round trip.
    std::chrono::milliseconds mostBehind;
    double leastFramesPerSecond;
    std::chrono::milliseconds medianKey;
};

class SlowLinkInTmux : public CTmuxFixture, public ::testing::WithParamInterface<CLinkCase> {};

class AnswersInTmux : public CTmuxFixture {};

// A far link's bounds: every frame and a key within two crossings and 150 ms, given room.
CLinkCase Far(const char* name, long long delayMs)
{
    return {name,
            {100000, "buffered", delayMs},
            std::chrono::milliseconds(delayMs + 2000),
            15,
            std::chrono::milliseconds(2 * delayMs + 400)};
}

}  // namespace

TEST_P(SlowLinkInTmux, KeepsTheScreenCloseBehindTheGame)
{
    const CLinkCase& link = GetParam();
    const std::map<CFrameKey, int> frames = FramesOfTheGame();
    CRelayedGame game(link.relay);
    ASSERT_TRUE(game.StartPlaying());
    const CClock::time_point start = CClock::now();

    std::size_t nextKey = 0;
    std::string cheatShown = "cheat on   ";
    std::vector<long long> keyMs(std::size(tabTimes), -1);
    std::vector<CClock::time_point> tabSent(std::size(tabTimes));
    long long mostBehindMs = 0;

    for (CClock::time_point now = start; now < start + escAt; now = CClock::now()) {
        if (nextKey < std::size(tabTimes) && now >= start + tabTimes[nextKey]) {
            game.Pane().SendKeys({"Tab"});
            tabSent[nextKey++] = CClock::now();
        }
        const CStatus shown = ReadStatus(game.Pane().Screen());
        const CClock::time_point seenAt = CClock::now();
        if (shown.cheat != cheatShown && shown.cheat.rfind("cheat o", 0) == 0) {
            cheatShown = shown.cheat;
            for (std::size_t key = 0; key < nextKey; ++key)
                if (keyMs[key] < 0) {
                    keyMs[key] = Ms(seenAt - tabSent[key]);
                    break;
                }
        }
        const auto frame = frames.find(KeyOf(shown));
        if (frame != frames.end() && seenAt - start >= 10s) {
            const double elapsed = static_cast<double>(Ms(seenAt - start)) / frameMs;
            mostBehindMs = std::max(mostBehindMs, static_cast<long long>((elapsed - frame->second) * frameMs));
        }
        std::this_thread::sleep_for(5ms);
    }
    ExpectEndedWell(game);

    // The frames that went through the link whole, from the relay's own record (buffered only).
    std::map<long long, int> framesShown;  // second from the start: frames shown in it
    const long long startMs = Ms(start.time_since_epoch());
    for (long long at : game.Record().Frames(startMs + 10000, startMs + 30000))
        ++framesShown[(at - startMs) / 1000];
    int leastFrames = 1000;
    int shownInAll = 0;
    for (long long second = 10; second < 30; ++second) {
        leastFrames = std::min(leastFrames, framesShown[second]);
        shownInAll += framesShown[second];
    }
    const double framesPerSecond = shownInAll / 20.0;
    std::vector<long long> keys = keyMs;
    std::string times;
    for (long long key : keys)
        times.append(" ").append(std::to_string(key));
    std::sort(keys.begin(), keys.end());
    const long long median = (keys[2] + keys[3]) / 2;
    std::printf("[ FIGURE   ] %s: at most %lld ms behind, %.1f frames shown a second (at least %d), Tab to the screen "
                "in%s ms (median %lld)\n",
                link.name, mostBehindMs, framesPerSecond, leastFrames, times.c_str(), median);
    EXPECT_GE(keys.front(), 0) << "a Tab never reached the screen:" << times;
    EXPECT_LE(median, Ms(link.medianKey)) << times;
    EXPECT_LE(mostBehindMs, Ms(link.mostBehind));
    if (std::string(link.relay.mode) == "buffered") {
        EXPECT_GE(framesPerSecond, link.leastFramesPerSecond);
    }
}

INSTANTIATE_TEST_SUITE_P(Tmux, SlowLinkInTmux,
                         ::testing::Values(CLinkCase{"At2400BaudBuffered", {240, "buffered"}, 4000ms, 1, 1500ms},
                                           CLinkCase{"At2400BaudPaced", {240, "paced"}, 4000ms, 1, 1500ms},
                                           CLinkCase{"At9600BaudBuffered", {960, "buffered"}, 2000ms, 15, 500ms},
                                           Far("At100000BytesPerSecond50MsAway", 50), Far("At100000BytesPerSecond100MsAway", 100),
                                           Far("At100000BytesPerSecond250MsAway", 250)),
                         CaseName<CLinkCase>);

// A terminal whose answers never reach the game, or answer no position: the court at once, then
// every frame.
struct CUnansweredCase {
    const char* name;
    const char* answers;
};

class UnansweredInTmux : public CTmuxFixture, public ::testing::WithParamInterface<CUnansweredCase> {};

TEST_P(UnansweredInTmux, PlaysAtOnce)
{
    CRelayedGame game({100000, "buffered", 50, GetParam().answers});
    ASSERT_TRUE(game.StartPlaying());
    const CClock::time_point space = CClock::now();
    ASSERT_TRUE(game.Pane().WaitFor(
        [](const CVtScreen& screen) { return ShownBox(screen) == nullptr && static_cast<bool>(ShowsCourt(screen)); }, 10s));
    const long long courtMs = Ms(CClock::now() - space);
    std::this_thread::sleep_for(6s);
    const long long from = Ms(space.time_since_epoch()) + 1000;
    const double framesPerSecond = static_cast<double>(game.Record().Frames(from, from + 5000).size()) / 5;
    std::printf("[ FIGURE   ] %s: the court %lld ms after Space, %.1f frames shown a second\n", GetParam().name, courtMs,
                framesPerSecond);
    EXPECT_LE(courtMs, 1000) << "the court waited for an answer";
    EXPECT_GE(framesPerSecond, 15);
    ExpectEndedWell(game);
}

INSTANTIATE_TEST_SUITE_P(Tmux, UnansweredInTmux,
                         ::testing::Values(CUnansweredCase{"NeverAnswering", "never"},
                                           CUnansweredCase{"AnsweringNoPosition", "wrong"}),
                         CaseName<CUnansweredCase>);

// Answers that stop, as in a session detached and then attached again, and then come again: no
// key typed, frames flow again soon after the first new answer, and while none come the game sends
// next to nothing.
TEST_F(AnswersInTmux, FramesFlowAgainOnceAnswersComeAgain)
{
    CRelayedGame game({100000, "buffered", 100});
    ASSERT_TRUE(game.StartPlaying());
    std::this_thread::sleep_for(5s);
    game.Signal(SIGUSR1);
    const long long stoppedAt = NowMs();
    std::this_thread::sleep_for(10s);
    game.Signal(SIGUSR1);
    const long long againAt = NowMs();
    // The game asks within 20 s; a frame follows the answer.
    CRelayedGame::CRecord record;
    std::vector<long long>::const_iterator answer;
    std::vector<long long> after;
    EXPECT_TRUE(PollUntil(
        [&] {
            record = game.Record();
            answer = std::lower_bound(record.answers.begin(), record.answers.end(), againAt);
            after = answer == record.answers.end() ? std::vector<long long>{} : record.Frames(*answer, NowMs() + 1);
            return !after.empty();
        },
        30s));
    ExpectEndedWell(game);
    ASSERT_NE(answer, record.answers.end()) << "no answer came again";
    ASSERT_FALSE(after.empty()) << "no frame after the answers came again";
    std::size_t heldBytes = 0;
    for (const auto& [at, size] : record.pieces)
        heldBytes += at >= stoppedAt + 2000 && at < againAt ? size : 0;
    std::printf("[ FIGURE   ] answers stopped for 10 s: a frame %lld ms after the first new answer (%lld ms after they "
                "came again), %zu bytes while they were stopped\n",
                after.front() - *answer, *answer - againAt, heldBytes);
    EXPECT_LE(after.front() - *answer, 3000);
    EXPECT_LT(heldBytes, 100) << "the game went on writing to a terminal that did not answer";
}

// A terminal that stopped reading for 12 s, and then one answer lost: the game never waits long
// for it, whatever the 12 s did to what it measured.
TEST_F(AnswersInTmux, AnAnswerLostAfterAStallHoldsTheFramesBriefly)
{
    CRelayedGame game({100000, "buffered", 100});
    ASSERT_TRUE(game.StartPlaying());
    std::this_thread::sleep_for(5s);
    game.Signal(SIGUSR2);
    std::this_thread::sleep_for(12s);
    game.Signal(SIGUSR2);
    const long long thawedAt = NowMs();
    std::this_thread::sleep_for(3s);
    // A second of answers thrown away takes the one the game asks for in it.
    game.Signal(SIGUSR1);
    std::this_thread::sleep_for(1200ms);
    game.Signal(SIGUSR1);
    std::this_thread::sleep_for(6s);
    ExpectEndedWell(game);

    // From a second after the terminal reads again to Esc.
    long long longestPause = 0;
    long long frameBefore = thawedAt + 1000;
    for (long long at : game.Record().Frames(frameBefore, thawedAt + 10000)) {
        longestPause = std::max(longestPause, at - frameBefore);
        frameBefore = at;
    }
    longestPause = std::max(longestPause, thawedAt + 10000 - frameBefore);
    std::printf("[ FIGURE   ] after 12 s of a terminal not reading and then an answer lost: frames at most %lld ms apart\n",
                longestPause);
    EXPECT_LE(longestPause, 3500);
}

// On the way out the game waits for the answers on their way, however far the terminal: Esc a
// moment after F1 ends the game just after the help box went out with its request.
TEST_F(AnswersInTmux, LeaveNoneForTheShellOverAFarLink)
{
    CRelayedGame game({100000, "buffered", 300});
    ASSERT_TRUE(game.StartPlaying());
    std::this_thread::sleep_for(3s);
    game.Pane().SendKeys({"F1"});
    std::this_thread::sleep_for(100ms);
    game.Pane().SendKeys({"Escape"});
    ExpectEndedWell(game);
}
