#include "CFramePacer.h"

#include <algorithm>

// Behind, each frame waits for the answer to the one before; keeping up, frames go while the
// answer is not late yet.
bool CFramePacer::MaySend(long long now) const
{
    if (!waiting)
        return true;
    if (!answered && now - askedAt >= firstAnswerMs)
        return true;
    return !behind && !large && now - askedAt < lateMs;
}

bool CFramePacer::ShouldAsk(long long now, std::size_t bytes) const
{
    return !waiting && (!asked || behind || bytes >= largeFrameBytes || now - askedAt >= checkEveryMs);
}

long long CFramePacer::NextChange(long long now) const
{
    if (waiting && !answered && now < askedAt + firstAnswerMs)
        return askedAt + firstAnswerMs;
    if (Owed())
        return std::max(now, askedAt + std::max(askAgainAfterMs, 4 * slowestAnswerMs));
    return -1;
}

bool CFramePacer::ShouldAskAgain(long long now) const
{
    return Owed() && now >= NextChange(now);
}

void CFramePacer::Asked(long long now, std::size_t bytes)
{
    if (waiting)
        askAgainAfterMs = std::min(2 * askAgainAfterMs, askAgainAtMostMs);
    else
        large = bytes >= largeFrameBytes;
    waiting = true;
    asked = true;
    askedAt = now;
}

void CFramePacer::Answered(long long now)
{
    if (!waiting)
        return;  // no request out: a key that looks like an answer
    waiting = false;
    answered = true;
    behind = now - askedAt >= lateMs;
    slowestAnswerMs = std::max(slowestAnswerMs, now - askedAt);
    askAgainAfterMs = askAgainMs;
}
