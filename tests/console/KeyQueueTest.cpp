#include "CVirtualTerminal.h"
#include "CaseName.h"
#include "console/Platform.h"
#include "console/emulated/CConsoleHost.h"
#include "console/emulated/CKeyQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using CCodes = std::vector<int>;

const CKey up{224, 72};
const CKey down{224, 80};
const CKey tab{9};

CCodes TakeAll(CKeyQueue& queue)
{
    CCodes codes;
    while (!queue.Empty())
        codes.push_back(queue.Take());
    return codes;
}

}  // namespace

// Past its bound the queue makes room by dropping its oldest keys whole; a pair whose lead code
// the game has taken keeps its second.
TEST(KeyQueueTest, MakesRoomForNewKeysByDroppingTheOldestWhole)
{
    CKeyQueue queue;
    queue.Add({down}, 0);
    EXPECT_EQ(queue.Take(), 224);
    std::vector<CKey> flood(CKeyQueue::maxWaitingCodes - 1, CKey{'x'});
    flood.push_back(up);
    flood.push_back(CKey{'y'});
    queue.Add(flood, 0);
    const CCodes codes = TakeAll(queue);
    ASSERT_EQ(codes.size(), CKeyQueue::maxWaitingCodes);
    EXPECT_EQ(codes[0], 80) << "the begun pair kept its second code";
    EXPECT_EQ(codes[1], 'x');
    EXPECT_EQ(std::vector<int>(codes.end() - 3, codes.end()), (CCodes{224, 72, 'y'})) << "the newest keys are kept";
}

// Keeping only one key drops every other, and every later copy of it, but never half a pair.
TEST(KeyQueueTest, KeepsOnlyTheFirstCopyOfAKeyAndABegunPair)
{
    const CKey esc{27};
    CKeyQueue queue;
    queue.Add({down, tab, esc, up, esc}, 0);
    EXPECT_EQ(queue.Take(), 224);
    EXPECT_TRUE(queue.KeepOnly(esc));
    EXPECT_EQ(TakeAll(queue), (CCodes{80, 27}));
    queue.Add({tab, up}, 100);
    EXPECT_FALSE(queue.KeepOnly(esc));
    EXPECT_TRUE(queue.Empty());
    queue.Add(std::vector<CKey>(CKeyQueue::maxWaitingCodes, CKey{'x'}), 200);
    EXPECT_FALSE(queue.KeepOnly(esc));
    queue.Add(std::vector<CKey>(CKeyQueue::maxWaitingCodes, CKey{'y'}), 300);
    EXPECT_EQ(TakeAll(queue).size(), CKeyQueue::maxWaitingCodes) << "the room counted again";
}

TEST(KeyQueueTest, DropsWhatHasWaitedASecondButNeverHalfAPair)
{
    CKeyQueue queue;
    queue.Add({down, tab}, 0);
    queue.Add({CKey{'x'}}, 500);
    EXPECT_EQ(queue.Take(), 224);
    queue.DropStale(CKeyQueue::longestWaitMs - 1);
    queue.DropStale(CKeyQueue::longestWaitMs);
    EXPECT_EQ(TakeAll(queue), (CCodes{80, 'x'}));
}

// A copy that comes in a later read while an earlier one waits is a repeat when it follows the
// copy before it closely; copies in one read are keys of their own.
TEST(KeyQueueTest, TellsRepeatsByWhenTheyArrive)
{
    struct CArrival {
        long long at;
        std::vector<CKey> keys;
    };
    struct CCase {
        const char* name;
        std::vector<CArrival> reads;
        CCodes codes;
    } cases[] = {
        {"three copies in one read", {{0, {down, down, down}}}, {224, 80, 224, 80, 224, 80}},
        {"a copy 40 ms later while the first waits", {{0, {down}}, {40, {down}}}, {224, 80}},
        {"a copy 80 ms later", {{0, {down}}, {80, {down}}}, {224, 80}},
        {"a copy 81 ms later", {{0, {down}}, {81, {down}}}, {224, 80, 224, 80}},
        {"copies every 40 ms, each close to the one before", {{0, {down}}, {40, {down}}, {80, {down}}, {120, {down}}}, {224, 80}},
        {"another key between the copies", {{0, {down}}, {20, {tab}}, {40, {down}}}, {224, 80, 9}},
        {"another key", {{0, {down}}, {40, {up}}}, {224, 80, 224, 72}},
    };
    for (const CCase& c : cases) {
        CKeyQueue queue;
        for (const CArrival& read : c.reads)
            queue.Add(read.keys, read.at);
        EXPECT_EQ(TakeAll(queue), c.codes) << c.name;
    }
}

// Once its copy has been read, a key is new again, however soon it comes.
TEST(KeyQueueTest, ACopyAfterTheLastWasReadIsKept)
{
    CKeyQueue queue;
    queue.Add({tab}, 0);
    EXPECT_EQ(queue.Take(), 9);
    queue.Add({tab}, 30);
    EXPECT_EQ(TakeAll(queue), CCodes{9});
}

// ---------------------------------------------------------------------------------------------
// Keys as they arrive from a terminal, read by a loop that takes them as the game's frames do,
// on virtual time.

namespace {

const std::string upBytes = "\x1b[A";
const std::string downBytes = "\x1b[B";
constexpr long long frameMs = 50;

struct CArrival {
    long long at;
    std::string bytes;
};

struct CRead {
    long long at;
    int code;
};

// A key held down: the terminal sends it every `periodMs` from `from` until `until`, each copy in
// a read of its own.
std::vector<CArrival> Held(const std::string& bytes, long long from, long long periodMs, long long until)
{
    std::vector<CArrival> arrivals;
    for (long long at = from; at <= until; at += periodMs)
        arrivals.push_back({at, bytes});
    return arrivals;
}

std::vector<CArrival> Taps(const std::vector<std::string>& keys, long long from, long long gapMs)
{
    std::vector<CArrival> arrivals;
    for (const std::string& key : keys) {
        arrivals.push_back({from, key});
        from += gapMs;
    }
    return arrivals;
}

struct CPattern {
    const char* name;
    std::vector<CArrival> arrivals;
    CCodes codes;                // what the game reads, in order; empty: whole keys, not checked further
    long long settleMs;          // the last code is read at most this long after the last key arrived
    int lastCode = -1;           // the code read last, where it matters
    long long longestGapMs = 0;  // while the keys arrive, the pad moves at least this often
    bool boxFirst = false;       // a box waits for a key before the first frame
};

// clang-format off
const std::vector<CPattern> patterns = {
    {"HeldDownAt25Hz", Held(downBytes, 101, 40, 2101), {}, 150, 80, 150},
    {"HeldDownAt30Hz", Held(downBytes, 117, 33, 2117), {}, 150, 80, 150},
    {"HeldDownAt40Hz", Held(downBytes, 149, 25, 2149), {}, 150, 80, 150},
    {"HeldTabAt30Hz", Held("\t", 133, 33, 2133), {}, 150, 9, 150},
    {"TapsEvery100ms", Taps({downBytes, downBytes, "\t", upBytes, upBytes, "\t", downBytes}, 100, 100),
     {224, 80, 224, 80, 9, 224, 72, 224, 72, 9, 224, 80}, 150},
    {"TapsEvery150ms", Taps({downBytes, downBytes, "\t", upBytes, upBytes, "\t", downBytes}, 100, 150),
     {224, 80, 224, 80, 9, 224, 72, 224, 72, 9, 224, 80}, 150},
    {"SeveralKeysInOneRead", {{100, downBytes + downBytes + downBytes + "\t" + upBytes}},
     {224, 80, 224, 80, 224, 80, 9, 224, 72}, 500},
    {"PastedCharactersThenEsc", {{100, std::string(6000, 'x')}, {300, "\x1b"}}, {}, 1500, 27},
    {"AMegabyteOfArrowsThenEsc", {{100, [] {
                                       std::string flood;
                                       while (flood.size() < 1000000)
                                           flood += downBytes;
                                       return flood;
                                   }()},
                                  {300, "\x1b"}},
     {}, 1500, 27},
    {"HeldSpaceClosesABoxOnce", Held(" ", 100, 33, 1100), {}, 150, 32, 0, true},
    {"HeldDownClosesABoxThenMovesThePad", Held(downBytes, 100, 40, 1100), {}, 150, 80, 150, true},
};
// clang-format on

// Frames as the game plays them: at most one code read without waiting, then a sleep; a box
// first, where the pattern has one, waits for its key.
std::vector<CRead> ReadFrameByFrame(const CPattern& pattern)
{
    CVirtualTerminal terminal;
    for (const CArrival& arrival : pattern.arrivals)
        terminal.Type(arrival.at, arrival.bytes);
    CConsoleHost::Start(terminal);
    std::vector<CRead> reads;
    if (pattern.boxFirst) {
        const int code = _getch();
        reads.push_back({terminal.Now(), code});
    }
    const long long end = pattern.arrivals.back().at + pattern.settleMs + 1000;
    while (terminal.Now() < end) {
        if (_kbhit())
            reads.push_back({terminal.Now(), _getch()});
        Sleep(frameMs);
    }
    CConsoleHost::Stop();
    return reads;
}

class KeyArrivals : public ::testing::TestWithParam<CPattern> {};

}  // namespace

TEST_P(KeyArrivals, AreReadInRealTime)
{
    const CPattern& pattern = GetParam();
    const std::vector<CRead> reads = ReadFrameByFrame(pattern);
    ASSERT_FALSE(reads.empty());
    CCodes codes;
    for (const CRead& read : reads)
        codes.push_back(read.code);
    if (!pattern.codes.empty()) {
        EXPECT_EQ(codes, pattern.codes);
    }
    for (std::size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == 224 || codes[i] == 0) {
            ASSERT_LT(i + 1, codes.size()) << "a lead code read last, without its second";
            ++i;  // its second code, whatever it is
        }
    const long long lastArrival = pattern.arrivals.back().at;
    std::printf("[ FIGURE   ] %s: the last code read %lld ms after the last key arrived\n", pattern.name,
                reads.back().at - lastArrival);
    EXPECT_LE(reads.back().at - lastArrival, pattern.settleMs) << "the last code came this late after the last key";
    if (pattern.lastCode >= 0) {
        EXPECT_EQ(reads.back().code, pattern.lastCode);
    }
    if (pattern.longestGapMs > 0) {
        long long previous = pattern.arrivals.front().at;
        for (const CRead& read : reads)
            if (read.code == pattern.lastCode && read.at <= lastArrival) {
                EXPECT_LE(read.at - previous, pattern.longestGapMs) << "the held key stopped acting at " << previous;
                previous = read.at;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Patterns, KeyArrivals, ::testing::ValuesIn(patterns), CaseName<CPattern>);
