#include "CFramePacer.h"

#include <algorithm>

// Behind, or after a large frame, each frame waits for the answers to the ones before; keeping
// up, frames go while the oldest answer is not late yet.
bool CFramePacer::MaySend(long long now) const
{
    if (out.empty())
        return true;
    if (!answered && now - out.front() >= firstAnswerMs)
        return true;
    return !behind && !large && now - out.front() < lateMs;
}

// A large frame always asks, besides any request out, where the terminal is known to answer.
bool CFramePacer::ShouldAsk(long long now, std::size_t bytes) const
{
    if (bytes >= largeFrameBytes && (answered || out.empty()))
        return true;
    return out.empty() && (!asked || behind || now - lastAskedAt >= checkEveryMs);
}

long long CFramePacer::NextChange(long long now) const
{
    if (!out.empty() && !answered && now < out.front() + firstAnswerMs)
        return out.front() + firstAnswerMs;
    if (Owed() && askedAgain < askAgainAtMost)
        return std::max(now, out.back() + std::max(askAgainAfterMs, 4 * slowestAnswerMs));
    return -1;
}

bool CFramePacer::ShouldAskAgain(long long now) const
{
    return Owed() && askedAgain < askAgainAtMost && now >= NextChange(now);
}

void CFramePacer::Asked(long long now, std::size_t bytes)
{
    out.push_back(now);
    asked = true;
    lastAskedAt = now;
    large = large || bytes >= largeFrameBytes;
}

// An answer so late is a terminal behind: no frame goes until it answers.
void CFramePacer::AskedAgain(long long now)
{
    behind = true;
    out.assign(1, now);
    lastAskedAt = now;
    askAgainAfterMs *= 2;
    ++askedAgain;
}

void CFramePacer::Answered(long long now)
{
    if (out.empty())
        return;  // no request out: a key that looks like an answer
    const long long askedAt = out.front();
    out.erase(out.begin());
    answered = true;
    behind = now - askedAt >= lateMs;
    slowestAnswerMs = std::max(slowestAnswerMs, now - askedAt);
    askAgainAfterMs = askAgainMs;
    askedAgain = 0;
    if (out.empty())
        large = false;
}
