#include "CKeyQueue.h"

#include <algorithm>

namespace {

// Esc ends the game: once one waits, the game reads nothing after it, and never needs another.
const CKey esc{27};

}  // namespace

void CKeyQueue::Add(const std::vector<CKey>& keys, long long now, bool mayRepeat)
{
    ++reads;
    for (const CKey& key : keys) {
        if ((key == esc && escWaiting) || (mayRepeat && IsRepeat(key, now)))
            continue;
        MakeRoom(key.Size());
        if (waitingCodes + static_cast<std::size_t>(key.Size()) > maxWaitingCodes)
            continue;  // only a begun pair and an Esc are left, and no room beside them
        waiting.push_back({key, now, now, reads, false});
        waitingCodes += static_cast<std::size_t>(key.Size());
        escWaiting = escWaiting || key == esc;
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

// What the game can afford to lose: any key but the Esc that waits, and but the second code of a
// pair whose lead code the game has taken.
bool CKeyQueue::Droppable(const CWaiting& key) const
{
    return !key.begun && !(key.key == esc);
}

// The oldest keys that may go, go first.
void CKeyQueue::MakeRoom(int codes)
{
    while (waitingCodes + static_cast<std::size_t>(codes) > maxWaitingCodes) {
        const auto oldest = std::find_if(waiting.begin(), waiting.end(), [this](const CWaiting& key) { return Droppable(key); });
        if (oldest == waiting.end())
            return;
        waitingCodes -= static_cast<std::size_t>(oldest->key.Size());
        waiting.erase(oldest);
    }
}

// The keys came in order: those that have waited too long are the first ones.
void CKeyQueue::DropStale(long long now)
{
    std::size_t stale = 0;
    while (stale < waiting.size() && now - waiting[stale].arrivedAt >= longestWaitMs)
        ++stale;
    for (std::size_t key = 0; key < stale;) {
        if (Droppable(waiting[key])) {
            waitingCodes -= static_cast<std::size_t>(waiting[key].key.Size());
            waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(key));
            --stale;
        } else {
            ++key;
        }
    }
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
    escWaiting = found && kept == esc;  // a begun pair is never an Esc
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
    if (next.key == esc)
        escWaiting = false;
    waiting.pop_front();
    return code;
}
