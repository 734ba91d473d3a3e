#include "CFramePacer.h"

#include <algorithm>
#include <cmath>

// A terminal that has not answered yet is sent every frame: it may never answer. Otherwise a
// frame waits while the oldest answer owed is late (the terminal is behind, or has stopped
// answering), until an answer comes once one has been asked for again, and, held to the round
// trip, while as many bytes as the link carries in one are not answered yet.
bool CFramePacer::MaySend(long long now) const
{
    if (out.empty() || !answered)
        return true;
    const CRequest& oldest = out.front();
    if (askedAgain > 0 || now >= oldest.at + oldest.transferMs + LeastRoundTrip() + lateMs)
        return false;
    const long long unanswered = written - shown;
    return !HeldToTheRoundTrip() || unanswered == 0 ||
           static_cast<double>(unanswered) < BytesPerMs() * static_cast<double>(LeastRoundTrip());
}

// A large frame always asks; held to the round trip, every frame does; keeping up, one a second.
bool CFramePacer::ShouldAsk(long long now, std::size_t bytes, bool repaint) const
{
    if (Large(bytes, repaint))
        return true;
    if (!answered)
        return false;
    return HeldToTheRoundTrip() || (out.empty() && now - lastAskedAt >= checkEveryMs);
}

bool CFramePacer::ShouldMeasure(long long now) const
{
    return answered && out.empty() && HeldToTheRoundTrip() && now - lastMeasuredAt >= leastRoundTripSpanMs;
}

bool CFramePacer::ShouldAskAgain(long long now) const
{
    const long long at = NextChange();
    return at >= 0 && now >= at;
}

// The first time once the oldest answer owed has taken the retransmit time beyond what its bytes
// need; then each time after twice as long, up to keepAskingMs apart.
long long CFramePacer::NextChange() const
{
    if (out.empty())
        return -1;
    if (askedAgain == 0)
        return out.front().at + out.front().transferMs + AskAgainMs();
    long long wait = AskAgainMs();
    for (int time = 0; time < askedAgain && wait < keepAskingMs; ++time)
        wait *= 2;
    return lastAskedAt + std::min(wait, keepAskingMs);
}

long long CFramePacer::OwedUntil() const
{
    if (!Owed())
        return -1;
    const CRequest& newest = out.back();
    return newest.at + newest.transferMs + LeastRoundTrip() + AskAgainMs();
}

void CFramePacer::Wrote(long long now, std::size_t bytes, bool asked, bool repaint)
{
    const auto size = static_cast<long long>(bytes);
    written += size;
    linkClearAt = std::max(linkClearAt, now) + std::llround(static_cast<double>(size) / BytesPerMs());
    const bool oneWrite = sinceRequest == 0;
    sinceRequest += size;
    if (!asked)
        return;
    if (Large(bytes, repaint))
        largeShows = written;
    Asked(now, true, oneWrite);
}

void CFramePacer::AskedAlone(long long now)
{
    if (out.empty()) {
        lastMeasuredAt = now;
        Asked(now, false, false);
        return;
    }
    givenUp += static_cast<int>(out.size());
    out.clear();
    Asked(now, false, false);
    out.back().again = true;
    ++askedAgain;
}

void CFramePacer::Asked(long long now, bool frame, bool oneWrite)
{
    linkClearAt = std::max(linkClearAt, now);
    out.push_back({now, linkClearAt - now, written, frame, oneWrite, false});
    sinceRequest = 0;
    lastAskedAt = now;
}

void CFramePacer::Answered(long long now)
{
    // As many answers as requests were given up may be theirs, coming late: they count as answers,
    // but measure nothing.
    const bool sure = givenUp == 0;
    givenUp = std::max(givenUp - 1, 0);
    if (out.empty())
        return;  // no request out: one given up, or a key that looks like an answer
    const CRequest request = out.front();
    out.erase(out.begin());
    answered = true;
    askedAgain = 0;
    const long long answerBefore = lastAnswerAt;
    const long long shownBefore = shown;
    lastAnswerAt = now;
    shown = std::max(shown, request.shows);
    if (request.again || !sure) {
        behind = true;  // how long the frames waited is not known: held to the round trip until told
        return;
    }
    const long long took = now - request.at;
    NoteAnswerTime(now, took);
    if (!request.frame)
        return;
    behind = took - LeastRoundTrip() >= lateMs;
    // The bytes shown between the two answers took from the earlier answer, or from when the first
    // of them could have been there, to this one.
    if (request.oneWrite && answerBefore >= 0 && shown > shownBefore)
        NoteRate(std::max(answerBefore, request.at + LeastRoundTrip()), now, shown - shownBefore);
}

void CFramePacer::NoteAnswerTime(long long now, long long took)
{
    // A span ends with an answer after it: the least of the span before lasts, however long no
    // answer came, until the span after it has answers of its own.
    if (now - spanStart >= leastRoundTripSpanMs) {
        leastBefore = leastNow;
        leastNow = -1;
        spanStart = now;
    }
    leastNow = leastNow < 0 ? took : std::min(leastNow, took);
    const auto sample = static_cast<double>(took);
    if (smoothedMs < 0) {
        smoothedMs = sample;
        variationMs = sample / 2;
    } else {
        variationMs += (std::abs(smoothedMs - sample) - variationMs) / 4;
        smoothedMs += (sample - smoothedMs) / 8;
    }
}

// The rate decays towards each new measure, as the answer time does; what the link has yet to carry
// is no more than what is not answered, at that rate.
void CFramePacer::NoteRate(long long from, long long to, long long bytes)
{
    const double sample =
        std::clamp(static_cast<double>(bytes) / static_cast<double>(std::max(to - from, 1LL)), leastBytesPerMs, mostBytesPerMs);
    bytesPerMs = bytesPerMs == 0 ? sample : bytesPerMs + (sample - bytesPerMs) / 4;
    linkClearAt = std::min(linkClearAt, to + std::llround(static_cast<double>(written - shown) / bytesPerMs));
}

// 0 until an answer that tells it.
long long CFramePacer::LeastRoundTrip() const
{
    if (leastNow < 0 || leastBefore < 0)
        return std::max({leastNow, leastBefore, 0LL});
    return std::min(leastNow, leastBefore);
}

double CFramePacer::BytesPerMs() const
{
    return bytesPerMs == 0 ? leastBytesPerMs : bytesPerMs;
}

long long CFramePacer::AskAgainMs() const
{
    if (smoothedMs < 0)
        return askAgainLeastMs;
    return std::clamp(std::llround(smoothedMs + 4 * variationMs), askAgainLeastMs, askAgainMostMs);
}

bool CFramePacer::HeldToTheRoundTrip() const
{
    return behind || shown < largeShows;
}
