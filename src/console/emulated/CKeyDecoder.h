#pragma once

#include <cstddef>
#include <deque>
#include <optional>

// Turns the bytes a terminal sends for key presses into the console's key codes: a character key
// gives its code, a function or cursor key a lead code (0 or 224) followed by its second code.
// It does no I/O: it is fed bytes with the time they were read and asked to settle on timeouts.
class CKeyDecoder {
public:
    // How long a started escape sequence waits for its next byte before the bytes so far count
    // as typed keys: an Esc alone then gives 27.
    static constexpr long long escapeTimeoutMs = 40;
    // The most codes left waiting for the game, which takes one a frame: typing never gets near
    // it, and an arrow held down on auto-repeat only after more than a minute. Past it, further
    // keys are dropped whole until the game has taken some: a flood of pasted bytes costs neither
    // memory nor the keys before it.
    static constexpr std::size_t maxWaitingCodes = 4096;

    // Decodes bytes read at time `now` (in ms), appending the codes of completed keys to the
    // waiting ones.
    void Feed(const unsigned char* bytes, int size, long long now, std::deque<int>& codes);

    // Settles a pending escape whose next byte has not come within the timeout; call it only
    // when no further byte is waiting to be read.
    void Expire(long long now, std::deque<int>& codes);

    // When the pending escape times out; nothing while no key is half received.
    std::optional<long long> Deadline() const;

private:
    enum class EState { ground, escape, csi, ss3, linuxFunction, utf8, mouseReport };

    void FeedByte(unsigned char byte, std::deque<int>& codes);
    void Ground(unsigned char byte, std::deque<int>& codes);
    void Escape(unsigned char byte, std::deque<int>& codes);
    void Sequence(unsigned char byte, std::deque<int>& codes);
    bool Parameter(unsigned char byte);
    void FinishSequence(char introducer, unsigned char final, std::deque<int>& codes);
    void Utf8(unsigned char byte, std::deque<int>& codes);
    void Reset();

    EState state = EState::ground;
    long long lastByteAt = 0;
    int escapes = 0;            // ESC bytes before the key: two mean Alt with an escape sequence
    int params[2] = {0, 0};     // the first two numeric parameters of a sequence
    int paramCount = 0;
    int sequenceBytes = 0;      // bytes after "ESC [" or "ESC O"
    bool privateSequence = false;  // '<' to '?' parameters or intermediates: no key of ours
    char32_t character = 0;     // the UTF-8 character being assembled
    int continuationsLeft = 0;
    int mouseBytesLeft = 0;
    char32_t smallestForLength = 0;  // rejects overlong forms
    bool dropCharacter = false;      // an Alt-modified character: assembled, then dropped
};
