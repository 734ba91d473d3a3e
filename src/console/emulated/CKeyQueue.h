#pragma once

#include "CKey.h"

#include <cstddef>
#include <deque>
#include <vector>

// The keys waiting for the game, which takes one code a frame: the repeats of a held key and keys
// that waited too long are dropped, so that the game never falls behind what is typed (README.md,
// "How it is built", tells the rule). Esc, which ends the game, is never dropped. It does no I/O
// and reads no clock.
class CKeyQueue {
public:
    // Auto-repeat sends a held key every 25 to 50 ms; a person pressing a key again takes longer.
    static constexpr long long repeatGapMs = 80;
    static constexpr long long longestWaitMs = 1000;
    // A bound on memory alone: past it the oldest keys make room for the new ones.
    static constexpr std::size_t maxWaitingCodes = 4096;

    // The keys decoded from one read of the terminal at time `now` (ms). `mayRepeat`: the read
    // may hold a key that the terminal sends again and again while it is held down; where each
    // key is a press of its own (a touch screen's), none is taken for a repeat.
    void Add(const std::vector<CKey>& keys, long long now, bool mayRepeat);
    // Drops the keys that have waited too long by `now`; a pair already begun stays.
    void DropStale(long long now);

    // Drops every key waiting but the first copy of `kept`, and the second code of a pair begun;
    // returns whether that copy waits.
    bool KeepOnly(const CKey& kept);

    bool Empty() const { return waiting.empty(); }
    // The next code; the queue must not be empty.
    int Take();

private:
    struct CWaiting {
        CKey key;
        long long arrivedAt;
        long long lastCopyAt;  // when the latest copy arrived, kept or dropped as a repeat
        long long read;        // which read it came in
        bool begun;            // its lead code has been taken, its second waits
    };

    bool IsRepeat(const CKey& key, long long now);
    bool Droppable(const CWaiting& waiting) const;
    void MakeRoom(int codes);

    std::deque<CWaiting> waiting;
    std::size_t waitingCodes = 0;
    long long reads = 0;
    bool escWaiting = false;
};
