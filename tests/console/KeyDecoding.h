#pragma once

#include "console/emulated/CKeyDecoder.h"

#include <string>
#include <vector>

// The console's codes for keys, in the order the game reads them: a key's code, then its second
// where it has one.
using CCodes = std::vector<int>;

inline CCodes Codes(const std::vector<CKey>& keys)
{
    CCodes codes;
    for (const CKey& key : keys) {
        codes.push_back(key.code);
        if (key.second >= 0)
            codes.push_back(key.second);
    }
    return codes;
}

// The codes a fresh decoder gives for bytes read at once at `at`, once every timeout after them
// has run out.
inline CCodes Decode(const std::string& bytes, long long at = 0)
{
    CKeyDecoder decoder;
    std::vector<CKey> keys;
    decoder.Feed(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), at, keys);
    decoder.Expire(at + 10 * CKeyDecoder::escapeTimeoutMs, keys);
    return Codes(keys);
}
