#pragma once

#include "CKey.h"

#include <cstddef>
#include <deque>
#include <vector>

// The keys waiting for the game, which takes one code a frame. A terminal cannot tell a key
// held down from keys pressed again, nor a paste from typing, so what waits is bounded by when
// keys arrive: a copy of a key that arrives in a later read, at most repeatGapMs after the copy
// before it, while an earlier copy still waits, is a repeat and is dropped; a key that has waited
// longestWaitMs unread is dropped. A held key thus stops acting soon after it is let go, a key
// pressed after a flood of them is read within a second, and keys that arrive in one read, or
// pressed by hand at least repeatGapMs apart, all act in order. It does no I/O and reads no clock.
class CKeyQueue {
public:
    // Auto-repeat sends a held key every 25 to 50 ms; a person pressing a key again takes longer.
    static constexpr long long repeatGapMs = 80;
    static constexpr long long longestWaitMs = 1000;
    // A bound on memory alone: past it the oldest keys make room for the new ones.
    static constexpr std::size_t maxWaitingCodes = 4096;

    // The keys decoded from one read of the terminal at time `now` (ms).
    void Add(const std::vector<CKey>& keys, long long now);
    // Drops the keys that have waited too long by `now`; a pair already begun stays.
    void DropStale(long long now);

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
    void MakeRoom(int codes);

    std::deque<CWaiting> waiting;
    std::size_t waitingCodes = 0;
    long long reads = 0;
};
