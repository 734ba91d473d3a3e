// The real game behind a slow link (paddle_slow_link, in a tmux pane that is the terminal at its
// far end): the screen stays close behind the game, keys reach the screen soon, and the game ends
// with the screen complete and the terminal handed back.
#include "CPaneGame.h"
#include "CScratchDirectory.h"
#include "CVirtualTerminal.h"
#include "CaseName.h"
#include "GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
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

struct CLinkCase {
    const char* name;
    int bytesPerSecond;
    const char* mode;  // paddle_slow_link's: "buffered" or "paced"
    // Bounds from 10 s on, with room for a loaded machine (where the game's frames run late, the
    // lag read off its frame count grows with them): the screen never further behind, the frames
    // shown a second from 10 to 30 s at least (where the relay tells), the median time from Tab to
    // the screen at most. Without the pacing the screen is 20 s and more behind at 2,400 baud.
    std::chrono::milliseconds mostBehind;
    double leastFramesPerSecond;
    std::chrono::milliseconds medianKey;
};

class SlowLinkInTmux : public CTmuxFixture, public ::testing::WithParamInterface<CLinkCase> {};

long long Ms(CClock::duration duration)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
}

}  // namespace

TEST_P(SlowLinkInTmux, KeepsTheScreenCloseBehindTheGame)
{
    const CLinkCase& link = GetParam();
    const std::map<CFrameKey, int> frames = FramesOfTheGame();
    const CScratchDirectory directory("link");
    const std::string status = directory.Path() + "/status";
    const std::string log = directory.Path() + "/shown";
    CTmux pane("exec env LC_ALL=C.UTF-8 " +
               ShellCommand({PADDLE_SLOW_LINK, std::to_string(link.bytesPerSecond), link.mode, status, log, PADDLE_BINARY}));
    ASSERT_TRUE(pane.WaitFor([](const CVtScreen& screen) { return ShownBox(screen) == &introBox; }, 20s));
    pane.SendKeys({"Space"});
    const CClock::time_point start = CClock::now();

    std::size_t nextKey = 0;
    std::string cheatShown = "cheat on   ";
    std::vector<long long> keyMs(std::size(tabTimes), -1);
    std::vector<CClock::time_point> tabSent(std::size(tabTimes));
    long long mostBehindMs = 0;

    for (CClock::time_point now = start; now < start + escAt; now = CClock::now()) {
        if (nextKey < std::size(tabTimes) && now >= start + tabTimes[nextKey]) {
            pane.SendKeys({"Tab"});
            tabSent[nextKey++] = CClock::now();
        }
        const CStatus shown = ReadStatus(pane.Screen());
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
    pane.SendKeys({"Escape"});
    std::string exitStatus;
    EXPECT_TRUE(PollUntil(
        [&] {
            exitStatus = RunCommand("cat " + ShellQuote(status) + " 2>/dev/null");
            return !exitStatus.empty();
        },
        20s))
        << "the game did not end";
    EXPECT_EQ(exitStatus, "0");
    const CVtScreen last = pane.Screen();
    EXPECT_TRUE(ShowsFrame(CVtScreen(last, 80, 24))) << "the last screen is not complete\n" << last.Picture();
    EXPECT_EQ(pane.Query("#{cursor_flag}"), "1");

    // The frames that went through the link whole, from the relay's own record (buffered only).
    std::map<long long, int> framesShown;  // second from the start: frames shown in it
    const long long startMs = Ms(start.time_since_epoch());
    std::istringstream shown(RunCommand("cat " + ShellQuote(log)));
    for (long long at; shown >> at;)
        if (at - startMs >= 10000 && at - startMs < 30000)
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
                "in%s ms\n",
                link.name, mostBehindMs, framesPerSecond, leastFrames, times.c_str());
    EXPECT_GE(keys.front(), 0) << "a Tab never reached the screen:" << times;
    EXPECT_LE(median, Ms(link.medianKey)) << times;
    EXPECT_LE(mostBehindMs, Ms(link.mostBehind));
    if (std::string(link.mode) == "buffered") {
        EXPECT_GE(framesPerSecond, link.leastFramesPerSecond);
    }
}

INSTANTIATE_TEST_SUITE_P(Tmux, SlowLinkInTmux,
                         ::testing::Values(CLinkCase{"At2400BaudBuffered", 240, "buffered", 4000ms, 1, 1500ms},
                                           CLinkCase{"At2400BaudPaced", 240, "paced", 4000ms, 1, 1500ms},
                                           CLinkCase{"At9600BaudBuffered", 960, "buffered", 2000ms, 15, 500ms}),
                         CaseName<CLinkCase>);
