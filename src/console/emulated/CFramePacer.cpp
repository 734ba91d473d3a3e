#include "CFramePacer.h"

// Behind, each frame waits for the answer to the one before; keeping up, frames go while the
// answer is not late yet.
bool CFramePacer::MaySend(long long now) const
{
    if (!waiting)
        return true;
    if (!answered && now - askedAt >= firstAnswerMs)
        return true;
    return !behind && now - askedAt < lateMs;
}

bool CFramePacer::ShouldAsk(long long now) const
{
    return !waiting && (!asked || behind || now - askedAt >= checkEveryMs);
}

long long CFramePacer::NextChange(long long now) const
{
    const bool holdEnds = waiting && !answered && now < askedAt + firstAnswerMs;
    return holdEnds ? askedAt + firstAnswerMs : -1;
}

void CFramePacer::Asked(long long now)
{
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
}

void CFramePacer::Reset()
{
    waiting = false;
    asked = false;
}
