#pragma once

#include "CKey.h"

#include <array>
#include <optional>
#include <vector>

// Turns the bytes a terminal sends for key presses into the console's key codes: a character key
// gives its code, a function or cursor key a lead code (0 or 224) followed by its second code.
// It does no I/O: it is fed bytes with the time they were read and asked to settle on timeouts.
//
// Esc is the game's only way out, so an ESC byte is Esc unless what comes with it says otherwise:
// - ESC and a character in one read is Alt with that character, as terminals send it, and gives
//   no key; but Space, Tab, ';', 'H' and 'P', the characters the game acts on, and another ESC
//   (which begins the arrows and F1) are keys of their own after an Esc. The game acts on no Alt
//   key, so taking these for Esc and the key loses nothing.
// - An ESC that ends its read is Esc once the next read brings anything but the rest of an escape
//   sequence ('[', 'O') or of a control string, or once nothing has come for escapeTimeoutMs: a
//   terminal sends Alt and a character in one piece, and only a slow link splits a sequence after
//   its ESC. A sequence cut off right after such an ESC and its first byte was Esc and a key.
// - The control strings a terminal may send unasked (OSC, DCS, SOS, PM and APC: its replies to
//   another program's requests) are taken out whole, up to BEL or ST, and give no key; an ESC
//   other than ST's cuts one off and starts afresh. So does an ESC inside any sequence.
// - Every CSI sequence ending in 'R' is a cursor position report, the terminal's answer to a
//   request, whatever its parameters; it gives no key and is counted.
class CKeyDecoder {
public:
    // How long a started escape sequence waits for its next byte before the bytes so far count
    // as typed keys: an Esc alone then gives 27.
    static constexpr long long escapeTimeoutMs = 40;

    // Decodes bytes read at time `now` (in ms), appending the keys they complete; an escape that
    // timed out before they came is settled first. Returns how many cursor position reports came
    // among them; they are no keys.
    int Feed(const unsigned char* bytes, int size, long long now, std::vector<CKey>& keys);

    // Settles a pending escape whose next byte has not come within the timeout.
    void Expire(long long now, std::vector<CKey>& keys);
    // Settles a pending escape now: no further byte will come.
    void Flush(std::vector<CKey>& keys);

    // When the pending escape times out; nothing while no key is half received.
    std::optional<long long> Deadline() const;

private:
    enum class EState { ground, escape, csi, ss3, controlString, linuxFunction, utf8, mouseReport };

    void FeedByte(unsigned char byte, std::vector<CKey>& keys);
    void Ground(unsigned char byte, std::vector<CKey>& keys);
    void Escape(unsigned char byte, std::vector<CKey>& keys);
    void Introduce(unsigned char byte);
    void Sequence(unsigned char byte, std::vector<CKey>& keys);
    bool Parameter(unsigned char byte);
    void FinishSequence(unsigned char final, std::vector<CKey>& keys);
    void TextKey(int codePoint, int shiftedCodePoint, int modifierParameter, std::vector<CKey>& keys);
    void Utf8(unsigned char byte, std::vector<CKey>& keys);
    void Reset();

    EState state = EState::ground;
    long long lastByteAt = 0;
    bool escapeEndedRead = false;  // the pending ESC was the last byte of its read
    bool afterString = false;      // the pending ESC came inside a control string: '\' ends it
    // The byte after the ESC of the sequence or control string under way, and whether the ESC had
    // ended a read before it.
    unsigned char introducer = 0;
    bool introducedLater = false;
    // The numeric parameters of a sequence, the first few, each with its first sub-parameters
    // (after ':').
    static constexpr int maxFields = 3;
    static constexpr int maxParts = 2;
    static constexpr int largestParameter = 10000000;
    std::array<std::array<int, maxParts>, maxFields> fields{};
    int field = 0;
    int part = 0;
    int sequenceBytes = 0;         // bytes after the introducer
    bool privateSequence = false;  // '<' to '?' parameters or intermediates: no key of ours
    char32_t character = 0;        // the UTF-8 character being assembled
    int continuationsLeft = 0;
    int mouseBytesLeft = 0;
    char32_t smallestForLength = 0;  // rejects overlong forms
    bool dropCharacter = false;      // an Alt-modified character: assembled, then dropped
    int positionReports = 0;         // in the bytes being fed
};
