/*
 * Moves bytes in two stages: Send queues them for the rate, and Step, called once for each
 * millisecond, lets some go, holds them for the delay and then feeds them to the screen. Wrote
 * only keeps the record of writes, whose running byte totals Step compares with the bytes shown.
 */
#include "CVirtualLink.h"

#include <algorithm>

namespace {
constexpr std::string_view positionRequest = "\x1b[6n";
}

CVirtualLink::CVirtualLink(int rate, std::size_t heldAtMost, long long delay)
    : bytesPerSecond(rate), holds(heldAtMost), delayMs(delay)
{
}

std::size_t CVirtualLink::Room() const
{
    if (holds == 0)
        return static_cast<std::size_t>(-1);
    return onTheWay.size() < holds ? holds - onTheWay.size() : 0;
}

void CVirtualLink::Wrote(std::size_t size, long long at)
{
    written += size;
    writes.push_back({at, -1, size, written});
}

void CVirtualLink::Send(std::string_view bytes)
{
    onTheWay.insert(onTheWay.end(), bytes.begin(), bytes.end());
}

int CVirtualLink::Step(long long at, CVtScreen& screen)
{
    // Fractions carry over: at 9600 bytes a second with 100 waiting, 9.6 lets 9 go, and the 0.6
    // left makes 10.2 the next time, so 10 go. The cap keeps an idle link from saving up a burst,
    // yet lets a rate below one byte a millisecond add up to one.
    allowance = std::min(allowance + bytesPerSecond / 1000.0, static_cast<double>(std::max<std::size_t>(onTheWay.size(), 1)));
    if (const auto count = std::min(onTheWay.size(), static_cast<std::size_t>(allowance)); count > 0) {
        allowance -= static_cast<double>(count);
        across.push_back({at + delayMs, std::string(onTheWay.begin(), onTheWay.begin() + static_cast<std::ptrdiff_t>(count))});
        onTheWay.erase(onTheWay.begin(), onTheWay.begin() + static_cast<std::ptrdiff_t>(count));
    }
    std::string bytes;
    for (; !across.empty() && across.front().reachesAt <= at; across.pop_front())
        bytes += across.front().bytes;
    if (bytes.empty())
        return 0;
    const std::size_t count = bytes.size();
    screen.Feed(bytes);
    shown += count;
    for (; shownWrites < writes.size() && writes[shownWrites].end <= shown; ++shownWrites)
        writes[shownWrites].shownAt = at;
    // Requests that came whole in this millisecond, one split by the millisecond before included.
    lastBytes += bytes;
    int requests = 0;
    for (std::size_t found = lastBytes.find(positionRequest); found != std::string::npos;
         found = lastBytes.find(positionRequest, found + 1))
        ++requests;
    // Keeps three bytes, one fewer than a request has, so a split request is completed by the next
    // bytes and a whole one is never counted twice.
    lastBytes.erase(0, lastBytes.size() > positionRequest.size() - 1 ? lastBytes.size() - (positionRequest.size() - 1) : 0);
    if (lastBytes.find(positionRequest.substr(0, 1)) == std::string::npos)
        lastBytes.clear();
    return requests;
}

long long CVirtualLink::ShownSentAt() const
{
    // Steps back over writes no longer than a request, which are taken to have drawn nothing.
    for (std::size_t write = shownWrites; write > 0; --write)
        if (writes[write - 1].size > positionRequest.size())
            return writes[write - 1].sentAt;
    return -1;
}
