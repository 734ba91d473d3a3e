#include "CKeyQueue.h"

void CKeyQueue::Add(const std::vector<CKey>& keys, long long now)
{
    ++reads;
    for (const CKey& key : keys) {
        if (IsRepeat(key, now))
            continue;
        MakeRoom(key.Size());
        if (waitingCodes + static_cast<std::size_t>(key.Size()) > maxWaitingCodes)
            continue;  // only a begun pair is left, and no room beside it
        waiting.push_back({key, now, now, reads, false});
        waitingCodes += static_cast<std::size_t>(key.Size());
    }
}

// A copy of the key still waits, came in an earlier read, and the latest copy came at most
// repeatGapMs ago: this one is the terminal repeating a held key.
bool CKeyQueue::IsRepeat(const CKey& key, long long now)
{
    for (auto copy = waiting.rbegin(); copy != waiting.rend(); ++copy) {
        if (!(copy->key == key))
            continue;
        if (copy->read == reads || now - copy->lastCopyAt > repeatGapMs)
            return false;
        copy->lastCopyAt = now;
        return true;
    }
    return false;
}

// The oldest whole keys go first; a pair whose lead code the game has taken keeps its second.
void CKeyQueue::MakeRoom(int codes)
{
    while (!waiting.empty() && waitingCodes + static_cast<std::size_t>(codes) > maxWaitingCodes) {
        auto oldest = waiting.begin();
        if (oldest->begun && ++oldest == waiting.end())
            return;
        waitingCodes -= static_cast<std::size_t>(oldest->key.Size());
        waiting.erase(oldest);
    }
}

void CKeyQueue::DropStale(long long now)
{
    auto first = waiting.begin();
    if (first != waiting.end() && first->begun)
        ++first;
    auto end = first;
    while (end != waiting.end() && now - end->arrivedAt >= longestWaitMs) {
        waitingCodes -= static_cast<std::size_t>(end->key.Size());
        ++end;
    }
    waiting.erase(first, end);
}

// The keys that stay move up in place, in their order.
bool CKeyQueue::KeepOnly(const CKey& kept)
{
    bool found = false;
    auto staying = waiting.begin();
    waitingCodes = 0;
    for (const CWaiting& key : waiting) {
        if (!key.begun && (found || !(key.key == kept)))
            continue;
        found = found || !key.begun;
        waitingCodes += key.begun ? 1 : static_cast<std::size_t>(key.key.Size());
        *staying++ = key;
    }
    waiting.erase(staying, waiting.end());
    return found;
}

int CKeyQueue::Take()
{
    CWaiting& next = waiting.front();
    if (next.key.second >= 0 && !next.begun) {
        next.begun = true;
        --waitingCodes;
        return next.key.code;
    }
    const int code = next.begun ? next.key.second : next.key.code;
    --waitingCodes;
    waiting.pop_front();
    return code;
}
