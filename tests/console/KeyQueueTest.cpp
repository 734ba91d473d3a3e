#include "console/emulated/CKeyQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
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
    queue.Add({down}, 0, true);
    EXPECT_EQ(queue.Take(), 224);
    std::vector<CKey> flood(CKeyQueue::maxWaitingCodes - 1, CKey{'x'});
    flood.push_back(up);
    flood.push_back(CKey{'y'});
    queue.Add(flood, 0, true);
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
    queue.Add({down, tab, esc, up, esc}, 0, true);
    EXPECT_EQ(queue.Take(), 224);
    EXPECT_TRUE(queue.KeepOnly(esc));
    EXPECT_EQ(TakeAll(queue), (CCodes{80, 27}));
    queue.Add({tab, up}, 100, true);
    EXPECT_FALSE(queue.KeepOnly(esc));
    EXPECT_TRUE(queue.Empty());
    queue.Add(std::vector<CKey>(CKeyQueue::maxWaitingCodes, CKey{'x'}), 200, true);
    EXPECT_FALSE(queue.KeepOnly(esc));
    queue.Add(std::vector<CKey>(CKeyQueue::maxWaitingCodes, CKey{'y'}), 300, true);
    EXPECT_EQ(TakeAll(queue).size(), CKeyQueue::maxWaitingCodes) << "the room counted again";
    queue.Add({esc, tab}, 400, true);
    EXPECT_TRUE(queue.KeepOnly(tab));
    queue.Add({esc}, 500, true);
    EXPECT_EQ(TakeAll(queue), (CCodes{9, 27})) << "an Esc dropped is not taken for one waiting";
}

TEST(KeyQueueTest, DropsWhatHasWaitedASecondButNeverHalfAPair)
{
    CKeyQueue queue;
    queue.Add({down, tab}, 0, true);
    queue.Add({CKey{'x'}}, 500, true);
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
            queue.Add(read.keys, read.at, true);
        EXPECT_EQ(TakeAll(queue), c.codes) << c.name;
    }
}

// Once its copy has been read, a key is new again, however soon it comes.
TEST(KeyQueueTest, ACopyAfterTheLastWasReadIsKept)
{
    CKeyQueue queue;
    queue.Add({tab}, 0, true);
    EXPECT_EQ(queue.Take(), 9);
    queue.Add({tab}, 30, true);
    EXPECT_EQ(TakeAll(queue), CCodes{9});
}

// Esc ends the game: neither a flood past the bound nor a second's wait drops it, wherever it
// comes among the keys, and once one waits another adds nothing.
TEST(KeyQueueTest, NeverDropsTheEsc)
{
    const CKey esc{27};
    for (std::size_t at : {std::size_t{0}, std::size_t{100}, CKeyQueue::maxWaitingCodes}) {
        CKeyQueue queue;
        std::vector<CKey> flood(2 * CKeyQueue::maxWaitingCodes, CKey{'x'});
        flood.insert(flood.begin() + static_cast<std::ptrdiff_t>(at), esc);
        flood.push_back(esc);
        queue.Add(flood, 0, true);
        queue.Add({up}, 500, true);
        queue.DropStale(CKeyQueue::longestWaitMs);
        const CCodes codes = TakeAll(queue);
        EXPECT_EQ(std::count(codes.begin(), codes.end(), 27), 1) << "Esc at " << at;
        EXPECT_EQ(codes, (CCodes{27, 224, 72})) << "Esc at " << at << ": the stale keys around it go";
    }
    CKeyQueue queue;
    queue.Add({esc}, 0, true);
    EXPECT_EQ(queue.Take(), 27);
    queue.Add({esc}, 10, true);
    EXPECT_EQ(TakeAll(queue), CCodes{27}) << "an Esc after the one read is kept";
}

// Where a read's keys are each a press of their own (a touch screen's), copies close together
// are all kept; the same copies from a keyboard are a held key's repeats.
TEST(KeyQueueTest, PressesAreNeverTakenForRepeats)
{
    for (const bool mayRepeat : {false, true}) {
        CKeyQueue queue;
        for (long long at : {0LL, 16LL, 33LL})
            queue.Add({up}, at, mayRepeat);
        EXPECT_EQ(TakeAll(queue), mayRepeat ? (CCodes{224, 72}) : (CCodes{224, 72, 224, 72, 224, 72}))
            << (mayRepeat ? "from a keyboard" : "pressed");
    }
}
