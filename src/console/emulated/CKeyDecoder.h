#pragma once

#include "CKey.h"

#include <array>
#include <optional>
#include <vector>

// Turns the bytes a terminal sends for key presses into the console's key codes: a character key
// gives its code, a function or cursor key a lead code (0 or 224) followed by its second code.
// It does no I/O: it is fed bytes with the time they were read and asked to settle on timeouts.
class CKeyDecoder {
public:
    // How long a started escape sequence waits for its next byte before the bytes so far count
    // as typed keys: an Esc alone then gives 27.
    static constexpr long long escapeTimeoutMs = 40;

    // Decodes bytes read at time `now` (in ms), appending the keys they complete. Returns how
    // many cursor position reports ("CSI row ; column R", the terminal's answers to a request)
    // came among them; they are no keys.
    int Feed(const unsigned char* bytes, int size, long long now, std::vector<CKey>& keys);

    // Settles a pending escape whose next byte has not come within the timeout; call it only
    // when no further byte is waiting to be read.
    void Expire(long long now, std::vector<CKey>& keys);
    // Settles a pending escape now: no further byte will come.
    void Flush(std::vector<CKey>& keys);

    // When the pending escape times out; nothing while no key is half received.
    std::optional<long long> Deadline() const;

private:
    enum class EState { ground, escape, csi, ss3, linuxFunction, utf8, mouseReport };

    void FeedByte(unsigned char byte, std::vector<CKey>& keys);
    void Ground(unsigned char byte, std::vector<CKey>& keys);
    void Escape(unsigned char byte, std::vector<CKey>& keys);
    void Sequence(unsigned char byte, std::vector<CKey>& keys);
    bool Parameter(unsigned char byte);
    void FinishSequence(char introducer, unsigned char final, std::vector<CKey>& keys);
    void TextKey(int codePoint, int shiftedCodePoint, int modifierParameter, std::vector<CKey>& keys);
    void Utf8(unsigned char byte, std::vector<CKey>& keys);
    void Reset();

    EState state = EState::ground;
    long long lastByteAt = 0;
    int escapes = 0;  // ESC bytes before the key: two mean Alt with an escape sequence
    // The numeric parameters of a sequence, the first few, each with its first sub-parameters
    // (after ':').
    static constexpr int maxFields = 3;
    static constexpr int maxParts = 2;
    static constexpr int largestParameter = 10000000;
    std::array<std::array<int, maxParts>, maxFields> fields{};
    int field = 0;
    int part = 0;
    int sequenceBytes = 0;         // bytes after "ESC [" or "ESC O"
    bool privateSequence = false;  // '<' to '?' parameters or intermediates: no key of ours
    char32_t character = 0;        // the UTF-8 character being assembled
    int continuationsLeft = 0;
    int mouseBytesLeft = 0;
    char32_t smallestForLength = 0;  // rejects overlong forms
    bool dropCharacter = false;      // an Alt-modified character: assembled, then dropped
    int positionReports = 0;         // in the bytes being fed
};
