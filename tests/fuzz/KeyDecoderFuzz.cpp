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
#include <deque>
#include <optional>

namespace {

constexpr long long gapsMs[16] = {0, 0, 1, 2, 3, 5, 10, 20, 30, 38, 39, 40, 41, 60, 200, 5000};

constexpr int escCode = 27;

[[noreturn]] void Fail(const char* what, long long now)
{
    std::fprintf(stderr, "key decoder, at %lld ms: %s\n", now, what);
    std::abort();
}

// Checks the codes that one call added. `timedOut`: the call settled a key whose next byte did
// not come within the timeout, the only way an Esc may come out. `alphaEnded`: the call was fed
// the last byte of alpha's UTF-8 (CE B1), which may give 224 alone.
void CheckCodes(const std::deque<int>& codes, std::size_t from, bool timedOut, bool alphaEnded, long long now)
{
    for (std::size_t i = from; i < codes.size(); ++i) {
        const int code = codes[i];
        if (code < 0 || code > 255)
            Fail("a code outside 0..255", now);
        if (code == escCode && !timedOut)
            Fail("an Esc while the bytes kept coming within the timeout", now);
        if (code == 0 || code == 224) {
            if (i + 1 == codes.size() && !(code == 224 && alphaEnded))
                Fail("a lead code without its second code", now);
            ++i;  // the second code may be any byte, 0 and 224 included
        }
    }
}

// The host calls Expire when a read finds no byte waiting.
void Expire(CKeyDecoder& decoder, long long now, std::deque<int>& codes)
{
    const std::optional<long long> deadline = decoder.Deadline();
    const bool timedOut = deadline && now >= *deadline;
    const std::size_t from = codes.size();
    decoder.Expire(now, codes);
    CheckCodes(codes, from, timedOut, false, now);
    if (timedOut && decoder.Deadline())
        Fail("a key still pending after its timeout: the host would poll without end", now);
    if (!timedOut && decoder.Deadline() != deadline)
        Fail("a poll before the timeout changed the pending key", now);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CKeyDecoder decoder;
    std::deque<int> codes;
    long long now = 0;
    std::size_t at = 0;
    while (at < size) {
        const std::uint8_t control = data[at++];
        const std::size_t count = std::min<std::size_t>(control & 0x0F, size - at);
        now += gapsMs[control >> 4];
        // A read that waits for the next byte returns empty at the pending key's deadline
        // when the byte comes later.
        if (const auto deadline = decoder.Deadline(); deadline && *deadline < now)
            Expire(decoder, *deadline, codes);
        if (count == 0) {
            Expire(decoder, now, codes);
            continue;
        }
        const std::size_t from = codes.size();
        decoder.Feed(data + at, static_cast<int>(count), now, codes);
        CheckCodes(codes, from, false, std::find(data + at, data + at + count, 0xB1) != data + at + count, now);
        at += count;
    }
    // No more bytes come: the host's read times out at the deadline.
    if (const auto deadline = decoder.Deadline())
        Expire(decoder, *deadline, codes);
    return 0;
}
