// Feeds the key decoder bytes as a terminal delivers them, in reads of a few bytes at a time
// with time passing in between, and checks what any key reader relies on: every code is a
// byte, a lead code never comes without its second code (but for alpha, byte 224 of the code
// page, which the console gives alone), and Esc is never made of the bytes of an escape
// sequence, only of bytes after which nothing came within the timeout.
//
// The input is a series of reads. Each starts with a control byte: its low four bits are how
// many of the following bytes the read returns (0: a poll that finds nothing waiting), its high
// four bits pick the time since the previous read from `gapsMs`.

#include "console/emulated/CKeyDecoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

constexpr long long gapsMs[16] = {0, 0, 1, 2, 3, 5, 10, 20, 30, 38, 39, 40, 41, 60, 200, 5000};

constexpr int escCode = 27;

[[noreturn]] void Fail(const char* what, long long now)
{
    std::fprintf(stderr, "key decoder, at %lld ms: %s\n", now, what);
    std::abort();
}

// What the bytes of one call finish that may give a key of their own: an Esc, where they end a
// sequence that encodes Esc itself or an answer of the terminal's that an Esc came before ('u',
// '~', 'R'); 224 alone, where they end alpha's UTF-8 (CE B1) or its code point in a sequence.
struct CFinished {
    bool esc;
    bool alpha;
};

CFinished Finished(const std::uint8_t* bytes, std::size_t count)
{
    auto has = [&](std::uint8_t byte) { return std::find(bytes, bytes + count, byte) != bytes + count; };
    return {has('u') || has('~') || has('R'), has(0xB1) || has('u') || has('~')};
}

// Checks the keys that one call added. `timedOut`: the call settled a key whose next byte did
// not come within the timeout, the only other way an Esc may come out.
void CheckKeys(const std::vector<CKey>& keys, std::size_t from, bool timedOut, CFinished finished, long long now)
{
    for (std::size_t i = from; i < keys.size(); ++i) {
        const CKey& key = keys[i];
        if (key.code < 0 || key.code > 255 || key.second < -1 || key.second > 255)
            Fail("a code outside 0..255", now);
        if (key.code == escCode && key.second < 0 && !timedOut && !finished.esc)
            Fail("an Esc while the bytes kept coming within the timeout", now);
        const bool lead = key.code == 0 || key.code == 224;
        if (key.second >= 0 && !lead)
            Fail("a pair whose first code is no lead code", now);
        if (key.second < 0 && lead && !(key.code == 224 && finished.alpha))
            Fail("a lead code without its second code", now);
    }
}

// The host calls Expire when a read finds no byte waiting.
void Expire(CKeyDecoder& decoder, long long now, std::vector<CKey>& keys)
{
    const std::optional<long long> deadline = decoder.Deadline();
    const bool timedOut = deadline && now >= *deadline;
    const std::size_t from = keys.size();
    decoder.Expire(now, keys);
    CheckKeys(keys, from, timedOut, {false, false}, now);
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
    long long now = 0;
    std::size_t at = 0;
    while (at < size) {
        const std::uint8_t control = data[at++];
        const std::size_t count = std::min<std::size_t>(control & 0x0F, size - at);
        now += gapsMs[control >> 4];
        // A read that waits for the next byte returns empty at the pending key's deadline
        // when the byte comes later.
        if (const auto deadline = decoder.Deadline(); deadline && *deadline < now)
            Expire(decoder, *deadline, keys);
        if (count == 0) {
            Expire(decoder, now, keys);
            continue;
        }
        const std::size_t from = keys.size();
        decoder.Feed(data + at, static_cast<int>(count), now, keys);
        CheckKeys(keys, from, false, Finished(data + at, count), now);
        at += count;
    }
    // No more bytes come: the host's read times out at the deadline.
    if (const auto deadline = decoder.Deadline())
        Expire(decoder, *deadline, keys);
    return 0;
}
