#pragma once

// One key press as the console reports it: a single code, or a lead code (0 or 224) followed by
// the key's second code. The two codes of a pair are always kept or dropped together.
struct CKey {
    int code;         // the only code, or the lead code of a pair
    int second = -1;  // the second code of a pair; -1 for a key of one code

    int Size() const { return second < 0 ? 1 : 2; }
    bool operator==(const CKey&) const = default;
};
