// Feeds the key decoder bytes as a terminal delivers them, in reads of a few bytes at a time
// with time passing in between, and checks what any key reader relies on: every code is a
// byte, a lead code never comes without its second code (but for alpha, byte 224 of the code
// page, which the console gives alone), and Esc is never lost nor made up: each Esc comes from
// an ESC byte that nothing continues (the end of a read, another ESC, a key the game acts on)
// or from a sequence that encodes Esc itself, and every ESC byte that such a key follows in its
// read, or that ends its read with nothing but a key after it, gives one.
//
// The input is a series of reads. Each starts with a control byte: its low four bits are how
// many of the following bytes the read returns (0: a poll that finds nothing waiting), its high
// four bits pick the time since the previous read from `gapsMs`; where that passes a pending
// key's deadline, an even pick makes the host wake at the deadline first (a wait for a key), an
// odd one not (a sleep that only input ends).

#include "console/emulated/CKeyDecoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

namespace {

constexpr long long gapsMs[16] = {0, 0, 1, 2, 3, 5, 10, 20, 30, 38, 39, 40, 41, 60, 200, 5000};

constexpr int escCode = 27;
constexpr std::uint8_t esc = 0x1B;
// After an ESC in its read, what makes it Esc for certain, and what may (the 'P' of a DCS).
constexpr std::string_view escKeepers = "\x1b \t;H";
constexpr std::string_view escMayKeep = "P";
// What may continue an ESC from the read before: a sequence's or a control string's first byte,
// and the backslash of ST.
constexpr std::string_view continuations = "[O]PX^_\\";

[[noreturn]] void Fail(const char* what, long long now)
{
    std::fprintf(stderr, "key decoder, at %lld ms: %s\n", now, what);
    std::abort();
}

bool Among(std::string_view set, std::uint8_t byte)
{
    return set.find(static_cast<char>(byte)) != std::string_view::npos;
}

// What the bytes of one call finish that may give 224 alone: alpha's UTF-8 (CE B1) or its code
// point in a sequence ('u', '~').
bool FinishesAlpha(const std::uint8_t* bytes, std::size_t count)
{
    auto has = [&](std::uint8_t byte) { return std::find(bytes, bytes + count, byte) != bytes + count; };
    return has(0xB1) || has('u') || has('~');
}

// The Escs the input must give, at least (`certain`) and at most (`possible`), as the reads come.
struct CEscBounds {
    long long certain = 0;
    long long possible = 0;
    long long escEndedReadAt = -1;  // when the last read ended in an ESC that nothing has settled yet

    // The ESC that ended a read before is settled by time alone, `now` having passed its timeout.
    void Elapse(long long now)
    {
        if (escEndedReadAt >= 0 && now - escEndedReadAt >= CKeyDecoder::escapeTimeoutMs) {
            ++certain;
            escEndedReadAt = -1;
        }
    }

    void Read(const std::uint8_t* bytes, std::size_t count, long long now)
    {
        Elapse(now);
        if (escEndedReadAt >= 0 && !Among(continuations, bytes[0]))
            ++certain;
        escEndedReadAt = -1;
        for (std::size_t i = 0; i < count; ++i) {
            if (bytes[i] == 'u' || bytes[i] == '~')
                ++possible;  // the end of a sequence that encodes Esc
            if (bytes[i] != esc)
                continue;
            if (i + 1 == count) {
                ++possible;
                escEndedReadAt = now;
            } else if (Among(escKeepers, bytes[i + 1])) {
                ++certain;
                ++possible;
            } else if (Among(escMayKeep, bytes[i + 1])) {
                ++possible;
            }
        }
    }
};

long long Escs(const std::vector<CKey>& keys)
{
    return std::count_if(keys.begin(), keys.end(), [](const CKey& key) { return key.code == escCode && key.second < 0; });
}

// Checks the keys that one call added.
void CheckKeys(const std::vector<CKey>& keys, std::size_t from, bool alpha, const CEscBounds& bounds, long long now)
{
    for (std::size_t i = from; i < keys.size(); ++i) {
        const CKey& key = keys[i];
        if (key.code < 0 || key.code > 255 || key.second < -1 || key.second > 255)
            Fail("a code outside 0..255", now);
        const bool lead = key.code == 0 || key.code == 224;
        if (key.second >= 0 && !lead)
            Fail("a pair whose first code is no lead code", now);
        if (key.second < 0 && lead && !(key.code == 224 && alpha))
            Fail("a lead code without its second code", now);
    }
    if (Escs(keys) > bounds.possible)
        Fail("an Esc made of the bytes of a sequence, or of an ESC that a character followed", now);
}

// The host's read that finds no byte waiting.
void Expire(CKeyDecoder& decoder, long long now, std::vector<CKey>& keys, CEscBounds& bounds)
{
    const std::optional<long long> deadline = decoder.Deadline();
    const bool timedOut = deadline && now >= *deadline;
    const std::size_t from = keys.size();
    bounds.Elapse(now);
    decoder.Expire(now, keys);
    CheckKeys(keys, from, false, bounds, now);
    if (timedOut && decoder.Deadline())
        Fail("a key still pending after its timeout: the host would poll without end", now);
    if (!timedOut && decoder.Deadline() != deadline)
        Fail("a poll before the timeout changed the pending key", now);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CKeyDecoder decoder;
    std::vector<CKey> keys;
    CEscBounds bounds;
    long long now = 0;
    std::size_t at = 0;
    while (at < size) {
        const std::uint8_t control = data[at++];
        const std::size_t count = std::min<std::size_t>(control & 0x0F, size - at);
        const int gap = control >> 4;
        now += gapsMs[gap];
        if (const auto deadline = decoder.Deadline(); deadline && *deadline < now && gap % 2 == 0)
            Expire(decoder, *deadline, keys, bounds);
        if (count == 0) {
            Expire(decoder, now, keys, bounds);
            continue;
        }
        const std::size_t from = keys.size();
        bounds.Read(data + at, count, now);
        decoder.Feed(data + at, static_cast<int>(count), now, keys);
        CheckKeys(keys, from, FinishesAlpha(data + at, count), bounds, now);
        at += count;
    }
    // No more bytes come: the host's read times out at the deadline.
    if (const auto deadline = decoder.Deadline())
        Expire(decoder, *deadline, keys, bounds);
    bounds.Elapse(now + CKeyDecoder::escapeTimeoutMs);
    if (Escs(keys) < bounds.certain)
        Fail("an Esc lost", now);
    return 0;
}
