// The real game in tmux, typed at as a person and as a program would: a key held down stops
// acting soon after it is let go, keys tapped or sent together all act in order, and a flood of
// keys never holds up the key pressed after it.
#include "CPaneGame.h"
#include "CaseName.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;
using CClock = std::chrono::steady_clock;

class KeysInTmux : public CTmuxFixture {};

// The figures a run measured, for the record: the bounds below leave room for a loaded machine.
void Report(const char* what, CClock::duration duration)
{
    std::printf("[ FIGURE   ] %s: %lld ms\n", what,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count()));
}

// A value the status bar shows, each time it changed, as the screen was sampled.
struct CChange {
    CClock::time_point at;
    std::string value;
};

// Samples the pane until `until` and keeps each change of the value `read` takes from its status.
std::vector<CChange> Watch(CPaneGame& game, const std::function<std::string(const CStatus&)>& read, CClock::time_point until)
{
    std::vector<CChange> changes;
    while (CClock::now() < until) {
        const CStatus status = ReadStatus(game.Pane().Screen());
        const std::string value = read(status);
        if (changes.empty() || changes.back().value != value)
            changes.push_back({CClock::now(), value});
        std::this_thread::sleep_for(10ms);
    }
    return changes;
}

// A key held down, as a terminal's auto-repeat sends it: a copy every `period` for `duration`,
// each a write of its own. Returns when the last copy was sent.
std::future<CClock::time_point> Hold(CTmux& pane, const std::string& key, std::chrono::milliseconds period,
                                     std::chrono::milliseconds duration)
{
    return std::async(std::launch::async, [&pane, key, period, duration] {
        const CClock::time_point start = CClock::now();
        CClock::time_point last = start;
        for (CClock::time_point at = start; at <= start + duration; at += period) {
            std::this_thread::sleep_until(at);
            pane.SendKeys({key});
            last = CClock::now();
        }
        return last;
    });
}

std::string CheatField(const CStatus& status)
{
    return status.cheat;
}
std::string PadRow(const CStatus& status)
{
    return std::to_string(status.padY);
}

}  // namespace

// Tab held for two seconds switches the cheat mode back and forth while it is held, and the
// switching stops within a few frames of the last repeat.
TEST_F(KeysInTmux, AHeldKeyStopsActingSoonAfterTheLastRepeat)
{
    CPaneGame game;
    ASSERT_TRUE(game.StartPlaying());
    auto released = Hold(game.Pane(), "Tab", 40ms, 2s);
    const std::vector<CChange> changes = Watch(game, CheatField, CClock::now() + 3500ms);
    const CClock::time_point lastRepeat = released.get();
    ASSERT_GE(changes.size(), 6u) << "the held key did not keep acting";
    Report("last repeat of a held Tab to the cheat field's last change", changes.back().at - lastRepeat);
    EXPECT_LE(changes.back().at - lastRepeat, 300ms) << "the cheat field went on switching after the key was let go";
}

// Down held for two seconds takes the pad to the bottom; Up pressed after it acts at once, not
// after the repeats that came in the meantime.
TEST_F(KeysInTmux, AKeyPressedAfterAHeldOneActsAtOnce)
{
    CPaneGame game;
    ASSERT_TRUE(game.PlayByHandFromRow10());
    auto released = Hold(game.Pane(), "Down", 40ms, 2s);
    const CClock::time_point lastRepeat = released.get();
    std::this_thread::sleep_for(40ms);
    game.Pane().SendKeys({"Up"});
    const std::vector<CChange> changes = Watch(game, PadRow, CClock::now() + 1500ms);
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.front().value, "18") << "Down held did not take the pad to the bottom";
    EXPECT_EQ(changes.back().value, "15") << "Up did not act, or a held Down acted after it";
    EXPECT_LE(changes.size(), 2u) << "the pad moved back and forth after the key was let go";
    Report("last repeat of a held Down to the pad's last move (Up, 40 ms after it)", changes.back().at - lastRepeat);
    EXPECT_LE(changes.back().at - lastRepeat, 40ms + 300ms);
}

// Taps 150 ms apart each act, in order; keys that tmux writes at once each act too. The pad goes
// up three times to row 1, stays there a moment, and comes down three times to row 10: a tap
// lost on the way up leaves it above row 1, one lost on the way down short of row 10.
TEST_F(KeysInTmux, KeysTappedOrSentTogetherAllActInOrder)
{
    CPaneGame game;
    ASSERT_TRUE(game.PlayByHandFromRow10());
    constexpr std::chrono::milliseconds tapAt[] = {0ms, 150ms, 300ms, 750ms, 900ms, 1050ms};
    // A person's taps come at least 100 ms apart; where a loaded machine sent two closer, the
    // taps are made again.
    bool judged = false;
    for (int attempt = 0; attempt < 3 && !judged; ++attempt) {
        std::vector<CClock::time_point> sent;
        auto tapped = std::async(std::launch::async, [&] {
            const CClock::time_point start = CClock::now();
            for (std::size_t tap = 0; tap < std::size(tapAt); ++tap) {
                std::this_thread::sleep_until(start + tapAt[tap]);
                game.Pane().SendKeys({tap < 3 ? "Up" : "Down"});
                sent.push_back(CClock::now());
            }
        });
        const std::vector<CChange> changes = Watch(game, PadRow, CClock::now() + 2000ms);
        tapped.get();
        judged = true;
        for (std::size_t tap = 1; tap < sent.size(); ++tap)
            judged = judged && sent[tap] - sent[tap - 1] >= 100ms;
        if (!judged) {
            game.WaitForStatus([](const CStatus& status) { return status.padY == 10; });
            continue;
        }
        std::string rows;
        int highest = 10;
        for (const CChange& change : changes) {
            rows += " " + change.value;
            highest = std::min(highest, std::atoi(change.value.c_str()));
        }
        EXPECT_EQ(highest, 1) << "a tap up did not act:" << rows;
        EXPECT_EQ(changes.back().value, "10") << "a tap down did not act:" << rows;
    }
    EXPECT_TRUE(judged) << "the machine never sent the taps a person's time apart";

    game.Pane().SendKeysTogether({"Up", "Up", "Up"});
    const std::vector<CChange> changes = Watch(game, PadRow, CClock::now() + 1000ms);
    EXPECT_EQ(changes.back().value, "1") << "three keys in one write, three moves";
}

// Esc typed after a paste of thousands of characters, or after a flood of a megabyte, ends the
// game within about a second; the flood costs no memory beyond a bound.
TEST_F(KeysInTmux, AFloodNeverHoldsUpTheKeyAfterIt)
{
    struct CCase {
        const char* name;
        std::string flood;
    };
    std::string megabyte;
    while (megabyte.size() < 1000000)
        megabyte += "\x1b[B\x1b[A\t\tx";
    for (const CCase& c : {CCase{"a paste of 6,000 characters", std::string(6000, 'x')}, CCase{"a megabyte of keys", megabyte}}) {
        SCOPED_TRACE(c.name);
        CPaneGame game;
        ASSERT_TRUE(game.StartPlaying());
        const pid_t pid = game.Pid();
        const long long residentBefore = ResidentKib(pid);
        game.Pane().Paste(c.flood);
        game.Pane().SendKeys({"Escape"});
        const CClock::time_point escAt = CClock::now();
        long long residentMost = residentBefore;
        PollUntil(
            [&] {
                residentMost = std::max(residentMost, ResidentKib(pid));
                return game.Run().Read("status") != "" || ProcessEnded(pid);
            },
            5s);
        const std::optional<int> status = game.Run().ExitStatus(5s);
        Report((std::string("Esc after ") + c.name + " to the game's end").c_str(), CClock::now() - escAt);
        EXPECT_LE(CClock::now() - escAt, 3s) << "Esc waited behind the flood";
        EXPECT_EQ(status, 0);
        EXPECT_LT(residentMost - residentBefore, 1024)
            << "resident memory " << residentBefore << " KiB before the flood, " << residentMost << " KiB during it";
        game.ExpectTerminalHandedBack();
    }
}

// A terminal left in the kitty keyboard protocol or xterm's modifyOtherKeys by a program that
// crashed sends Esc and Ctrl+C as sequences of their own: they act as the keys do.
struct CEncodedKey {
    const char* name;
    const char* hex;  // what the terminal sends
    bool duringPlay;  // else while the introduction box waits
    int exitStatus;   // -1: the game plays on
};

class EncodedKey : public KeysInTmux, public ::testing::WithParamInterface<CEncodedKey> {};

TEST_P(EncodedKey, ActsAsTheKey)
{
    const CEncodedKey& key = GetParam();
    CPaneGame game;
    if (key.duringPlay) {
        ASSERT_TRUE(game.StartPlaying());
    } else {
        ASSERT_TRUE(game.WaitForIntroBox());
    }
    game.Pane().SendHex(key.hex);
    if (key.exitStatus >= 0) {
        EXPECT_EQ(game.Run().ExitStatus(5s), key.exitStatus);
    } else {
        EXPECT_TRUE(game.WaitForStatus([](const CStatus& status) { return status.ballX >= 17; }, 5s))
            << "the key did not close the box";
        game.Pane().SendKeys({"Escape"});
        EXPECT_EQ(game.Run().ExitStatus(5s), 0);
    }
    game.ExpectTerminalHandedBack();
}

INSTANTIATE_TEST_SUITE_P(Tmux, EncodedKey,
                         ::testing::Values(CEncodedKey{"KittyEsc", "1b 5b 32 37 75", true, 0},
                                           CEncodedKey{"ModifyOtherKeysEsc", "1b 5b 32 37 3b 31 3b 32 37 7e", true, 0},
                                           CEncodedKey{"KittyCtrlCDuringPlay", "1b 5b 39 39 3b 35 75", true, 128 + SIGINT},
                                           CEncodedKey{"ModifyOtherKeysCtrlCDuringPlay", "1b 5b 32 37 3b 35 3b 39 39 7e", true,
                                                       128 + SIGINT},
                                           CEncodedKey{"KittyCtrlCClosesABox", "1b 5b 39 39 3b 35 75", false, -1}),
                         CaseName<CEncodedKey>);
