#include "CKeyDecoder.h"

#include "Cp437.h"

#include <cstddef>
#include <iterator>
#include <string_view>

namespace {

constexpr unsigned char esc = 0x1B;
constexpr unsigned char bel = 0x07;

// What follows ESC to begin the control strings: OSC, DCS, SOS, PM and APC.
constexpr std::string_view stringIntroducers = "]PX^_";
// The characters that are keys of their own after an Esc that comes with them: those the game
// acts on. Any other character after an Esc is that character with Alt.
constexpr std::string_view keysAfterEsc = " \t;HP";

bool Among(std::string_view set, unsigned char byte)
{
    return set.find(static_cast<char>(byte)) != std::string_view::npos;
}

// The keys that terminals send as escape sequences; keyCount counts them.
// clang-format off
enum class EKey { up, down, right, left, home, end, insert, del, pageUp, pageDown,
                  f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, keyCount };

// The console's codes for a key: a lead code and second codes without and with modifiers.
struct CKeyCodes {
    EKey key;
    unsigned char lead, plain, shift, ctrl, altLead, alt;
};

constexpr CKeyCodes keyCodes[] = {
    {EKey::up,       224, 72, 72, 141, 0, 152},
    {EKey::down,     224, 80, 80, 145, 0, 160},
    {EKey::right,    224, 77, 77, 116, 0, 157},
    {EKey::left,     224, 75, 75, 115, 0, 155},
    {EKey::home,     224, 71, 71, 119, 0, 151},
    {EKey::end,      224, 79, 79, 117, 0, 159},
    {EKey::insert,   224, 82, 82, 146, 0, 162},
    {EKey::del,      224, 83, 83, 147, 0, 163},
    {EKey::pageUp,   224, 73, 73, 132, 0, 153},
    {EKey::pageDown, 224, 81, 81, 118, 0, 161},
    {EKey::f1,       0, 59, 84,  94, 0, 104},
    {EKey::f2,       0, 60, 85,  95, 0, 105},
    {EKey::f3,       0, 61, 86,  96, 0, 106},
    {EKey::f4,       0, 62, 87,  97, 0, 107},
    {EKey::f5,       0, 63, 88,  98, 0, 108},
    {EKey::f6,       0, 64, 89,  99, 0, 109},
    {EKey::f7,       0, 65, 90, 100, 0, 110},
    {EKey::f8,       0, 66, 91, 101, 0, 111},
    {EKey::f9,       0, 67, 92, 102, 0, 112},
    {EKey::f10,      0, 68, 93, 103, 0, 113},
    {EKey::f11,      224, 133, 135, 137, 224, 139},
    {EKey::f12,      224, 134, 136, 138, 224, 140},
};
// clang-format on

// The table is read by a key's value: every key has its row, at its own place, and no row is
// left over.
constexpr bool KeyCodesInKeyOrder()
{
    for (std::size_t i = 0; i < std::size(keyCodes); ++i)
        if (keyCodes[i].key != static_cast<EKey>(i))
            return false;
    return std::size(keyCodes) == static_cast<std::size_t>(EKey::keyCount);
}
static_assert(KeyCodesInKeyOrder(), "keyCodes needs one row for each EKey, in the order of EKey");

// clang-format off
// Modifier bits as terminals encode them in a parameter: the parameter is 1 + these bits. The
// kitty keyboard protocol adds more, and the lock keys' state, which changes no key.
constexpr int shiftBit = 1, altBit = 2, ctrlBit = 4, metaBit = 8;
constexpr int lockBits = 64 | 128;
// The kitty keyboard protocol's event types, after the modifiers: 1 press, 2 repeat, 3 release.
constexpr int releaseEvent = 3;

// The characters whose key gives a control code with Ctrl, besides the letters, and the codes.
struct CControlKey {
    int character;
    int code;
    int second;
};
constexpr CControlKey controlKeys[] = {
    {' ', 0, 3}, {'@', 0, 3}, {'[', 27, -1}, {'\\', 28, -1}, {']', 29, -1}, {'^', 30, -1}, {'_', 31, -1},
};

// One escape sequence: CSI ('[') or SS3 ('O'), the number before the final byte (0 for none or 1),
// the final byte, the key, and modifiers that the final byte itself implies (rxvt's forms).
struct CSequence {
    unsigned char introducer;
    int number;
    unsigned char final;
    EKey key;
    int modifiers;
};

// The sequences of xterm in normal and application cursor mode, the VT220 editing keys, rxvt
// and the Linux console; modifiers come as a second parameter ("ESC [ 1 ; 5 A" is Ctrl+Up).
constexpr CSequence sequences[] = {
    {'[', 0, 'A', EKey::up, 0}, {'[', 0, 'B', EKey::down, 0},
    {'[', 0, 'C', EKey::right, 0}, {'[', 0, 'D', EKey::left, 0},
    {'[', 0, 'H', EKey::home, 0}, {'[', 0, 'F', EKey::end, 0},
    {'[', 0, 'P', EKey::f1, 0}, {'[', 0, 'Q', EKey::f2, 0},
    {'[', 0, 'S', EKey::f4, 0},
    {'O', 0, 'A', EKey::up, 0}, {'O', 0, 'B', EKey::down, 0},
    {'O', 0, 'C', EKey::right, 0}, {'O', 0, 'D', EKey::left, 0},
    {'O', 0, 'H', EKey::home, 0}, {'O', 0, 'F', EKey::end, 0},
    {'O', 0, 'P', EKey::f1, 0}, {'O', 0, 'Q', EKey::f2, 0},
    {'O', 0, 'R', EKey::f3, 0}, {'O', 0, 'S', EKey::f4, 0},
    {'[', 0, 'a', EKey::up, shiftBit}, {'[', 0, 'b', EKey::down, shiftBit},
    {'[', 0, 'c', EKey::right, shiftBit}, {'[', 0, 'd', EKey::left, shiftBit},
    {'O', 0, 'a', EKey::up, ctrlBit}, {'O', 0, 'b', EKey::down, ctrlBit},
    {'O', 0, 'c', EKey::right, ctrlBit}, {'O', 0, 'd', EKey::left, ctrlBit},
    {'[', 1, '~', EKey::home, 0}, {'[', 2, '~', EKey::insert, 0},
    {'[', 3, '~', EKey::del, 0}, {'[', 4, '~', EKey::end, 0},
    {'[', 5, '~', EKey::pageUp, 0}, {'[', 6, '~', EKey::pageDown, 0},
    {'[', 7, '~', EKey::home, 0}, {'[', 8, '~', EKey::end, 0},
    {'[', 11, '~', EKey::f1, 0}, {'[', 12, '~', EKey::f2, 0},
    {'[', 13, '~', EKey::f3, 0}, {'[', 14, '~', EKey::f4, 0},
    {'[', 15, '~', EKey::f5, 0}, {'[', 17, '~', EKey::f6, 0},
    {'[', 18, '~', EKey::f7, 0}, {'[', 19, '~', EKey::f8, 0},
    {'[', 20, '~', EKey::f9, 0}, {'[', 21, '~', EKey::f10, 0},
    {'[', 23, '~', EKey::f11, 0}, {'[', 24, '~', EKey::f12, 0},
};

// rxvt ends the numbered keys with '$', '^' or '@' instead of '~' to give Shift, Ctrl or both.
struct CModifiedFinal {
    unsigned char final;
    int modifiers;
};
constexpr CModifiedFinal modifiedFinals[] = {
    {'~', 0}, {'$', shiftBit}, {'^', ctrlBit}, {'@', ctrlBit | shiftBit},
};

// The Linux console's F1 to F5: "ESC [ [" and a letter.
constexpr EKey linuxFunctionKeys[] = {EKey::f1, EKey::f2, EKey::f3, EKey::f4, EKey::f5};

// The numeric keypad in application mode sends SS3 and a letter for the character of its key.
struct CKeypadKey {
    unsigned char final;
    char code;
};
constexpr CKeypadKey keypadKeys[] = {
    {'M', '\r'}, {'X', '='}, {'j', '*'}, {'k', '+'}, {'l', ','}, {'m', '-'}, {'n', '.'},
    {'o', '/'}, {'p', '0'}, {'q', '1'}, {'r', '2'}, {'s', '3'}, {'t', '4'}, {'u', '5'},
    {'v', '6'}, {'w', '7'}, {'x', '8'}, {'y', '9'},
};
// clang-format on

void PushKey(EKey key, int modifiers, std::vector<CKey>& keys)
{
    const CKeyCodes& keyOf = keyCodes[static_cast<int>(key)];
    if (modifiers & (altBit | metaBit))
        keys.push_back({keyOf.altLead, keyOf.alt});
    else
        keys.push_back({keyOf.lead, modifiers & ctrlBit ? keyOf.ctrl : modifiers & shiftBit ? keyOf.shift : keyOf.plain});
}

}  // namespace

int CKeyDecoder::Feed(const unsigned char* bytes, int size, long long now, std::vector<CKey>& keys)
{
    positionReports = 0;
    if (size <= 0)
        return 0;
    Expire(now, keys);
    for (int i = 0; i < size; ++i)
        FeedByte(bytes[i], keys);
    lastByteAt = now;
    escapeEndedRead = state == EState::escape;
    return positionReports;
}

void CKeyDecoder::Expire(long long now, std::vector<CKey>& keys)
{
    if (state != EState::ground && now - lastByteAt >= escapeTimeoutMs)
        Flush(keys);
}

// An ESC pressed alone gives Esc. A sequence or control string with nothing after its first byte
// was Esc and a key: pressed after it, where the ESC ended a read before it, or where the game
// acts on the key. Anything else cut off is dropped.
void CKeyDecoder::Flush(std::vector<CKey>& keys)
{
    const bool introduced = state == EState::csi || state == EState::ss3 || state == EState::controlString;
    if (state == EState::escape) {
        keys.push_back({27});
    } else if (introduced && sequenceBytes == 0 && (introducedLater || Among(keysAfterEsc, introducer))) {
        keys.push_back({27});
        keys.push_back({introducer});
    }
    Reset();
}

std::optional<long long> CKeyDecoder::Deadline() const
{
    if (state == EState::ground)
        return std::nullopt;
    return lastByteAt + escapeTimeoutMs;
}

void CKeyDecoder::Reset()
{
    state = EState::ground;
    afterString = false;
    dropCharacter = false;
}

void CKeyDecoder::FeedByte(unsigned char byte, std::vector<CKey>& keys)
{
    if (byte == esc && state != EState::ground && state != EState::escape) {
        // An ESC cuts off whatever it comes in: a terminal starts nothing in the middle of a
        // sequence, but for ST, ESC and a backslash, which ends a control string.
        const bool inString = state == EState::controlString;
        Flush(keys);
        Ground(byte, keys);
        afterString = inString;
        return;
    }
    switch (state) {
    case EState::ground:
        Ground(byte, keys);
        return;
    case EState::escape:
        Escape(byte, keys);
        return;
    case EState::csi:
    case EState::ss3:
        Sequence(byte, keys);
        return;
    case EState::controlString:
        if (byte == bel)
            Reset();
        else
            ++sequenceBytes;
        return;
    case EState::linuxFunction:
        if (byte >= 'A' && byte <= 'E')
            PushKey(linuxFunctionKeys[byte - 'A'], 0, keys);
        Reset();
        return;
    case EState::utf8:
        Utf8(byte, keys);
        return;
    case EState::mouseReport:
        if (--mouseBytesLeft == 0)
            Reset();
        return;
    }
}

void CKeyDecoder::Ground(unsigned char byte, std::vector<CKey>& keys)
{
    if (byte == esc) {
        state = EState::escape;
        escapeEndedRead = false;
        afterString = false;
    } else if (byte == 0x00) {
        keys.push_back({0, 3});  // Ctrl+@ (or Ctrl+Space), as the console gives it
    } else if (byte == 0x7F) {
        keys.push_back({8});  // Backspace
    } else if (byte < 0x80) {
        keys.push_back({byte});
    } else {
        Utf8(byte, keys);
    }
}

void CKeyDecoder::Escape(unsigned char byte, std::vector<CKey>& keys)
{
    if (afterString && byte == '\\') {
        Reset();  // ST: the control string ends
        return;
    }
    afterString = false;
    if (byte == esc) {
        keys.push_back({27});  // Esc, and another escape begins
        escapeEndedRead = false;
    } else if (byte == '[' || byte == 'O' || Among(stringIntroducers, byte)) {
        Introduce(byte);
    } else if (escapeEndedRead || Among(keysAfterEsc, byte)) {
        keys.push_back({27});
        Reset();
        Ground(byte, keys);
    } else {
        // Alt with a character key: the console has no code for it that the terminal could
        // tell apart, so the key is dropped whole, never read as Esc followed by a letter.
        Reset();
        if (byte >= 0x80) {
            Utf8(byte, keys);
            dropCharacter = state == EState::utf8;
        }
    }
}

void CKeyDecoder::Introduce(unsigned char byte)
{
    state = byte == '[' ? EState::csi : byte == 'O' ? EState::ss3 : EState::controlString;
    introducer = byte;
    introducedLater = escapeEndedRead;
    fields = {};
    field = 0;
    part = 0;
    sequenceBytes = 0;
    privateSequence = false;
}

void CKeyDecoder::Sequence(unsigned char byte, std::vector<CKey>& keys)
{
    const bool csi = state == EState::csi;
    if (csi && byte == '[' && sequenceBytes == 0) {
        state = EState::linuxFunction;
        return;
    }
    if (csi && byte == 'M' && sequenceBytes == 0) {
        // A mouse report as xterm first sent them (X10): three raw bytes follow, button and
        // position, which must not be read as keys.
        state = EState::mouseReport;
        mouseBytesLeft = 3;
        return;
    }
    if (byte < 0x20 || byte > 0x7E) {
        // A byte that cannot be part of the sequence ends it unread and starts the next key.
        Flush(keys);
        Ground(byte, keys);
        return;
    }
    ++sequenceBytes;
    if (Parameter(byte))
        return;
    FinishSequence(byte, keys);
    Reset();
}

bool CKeyDecoder::Parameter(unsigned char byte)
{
    if (byte >= '0' && byte <= '9') {
        if (field < maxFields && part < maxParts && fields[field][part] < largestParameter)
            fields[field][part] = fields[field][part] * 10 + (byte - '0');
        return true;
    }
    if (byte == ';') {
        ++field;
        part = 0;
        return true;
    }
    if (byte == ':') {
        ++part;
        return true;
    }
    if ((byte >= '<' && byte <= '?') || (byte >= 0x20 && byte <= 0x2F && byte != '$')) {
        privateSequence = true;  // mouse reports, terminal replies: no key
        return true;
    }
    return false;
}

void CKeyDecoder::FinishSequence(unsigned char final, std::vector<CKey>& keys)
{
    // Every CSI sequence ending in R is an answer, whatever its parameters: a cursor position
    // report, or one with a page or a private marker. xterm sends Ctrl or Alt with F3 so too (and
    // older terminals F3 itself), a key the game does nothing with.
    if (introducer == '[' && final == 'R') {
        ++positionReports;
        return;
    }
    // A key's release, where the terminal reports those too, is no key.
    if (privateSequence || fields[1][1] == releaseEvent)
        return;
    const int count = field + 1;
    if (introducer == '[' && final == 'u') {
        TextKey(fields[0][0], fields[0][1], fields[1][0], keys);
        return;
    }
    if (introducer == '[' && final == '~' && fields[0][0] == 27 && count >= 3) {
        TextKey(fields[2][0], 0, fields[1][0], keys);  // xterm's modifyOtherKeys
        return;
    }
    int modifiers = 0;
    int number = fields[0][0];
    int modifierParam = count >= 2 ? fields[1][0] : 0;
    if (introducer == 'O' && count == 1) {
        modifierParam = number;  // "ESC O 5 A": some terminals put the modifier first
        number = 0;
    }
    if (modifierParam > 1)
        modifiers |= modifierParam - 1;

    for (const CModifiedFinal& modified : modifiedFinals)
        if (introducer == '[' && final == modified.final) {
            final = '~';
            modifiers |= modified.modifiers;
        }
    if (final != '~' && number == 1)
        number = 0;  // "ESC [ 1 ; 5 A" carries the 1 only to place the modifier

    for (const CSequence& sequence : sequences)
        if (sequence.introducer == introducer && sequence.number == number && sequence.final == final) {
            PushKey(sequence.key, modifiers | sequence.modifiers, keys);
            return;
        }
    if (introducer == 'O' && number == 0 && !(modifiers & (altBit | metaBit)))
        for (const CKeypadKey& keypad : keypadKeys)
            if (keypad.final == final) {
                keys.push_back({keypad.code});
                return;
            }
}

// A key that gives a character, sent as its Unicode code point with the modifiers held (the
// kitty keyboard protocol, xterm's modifyOtherKeys): the code the console gives the key, or none
// where the console has none that the game could tell apart (Alt and the like).
void CKeyDecoder::TextKey(int codePoint, int shiftedCodePoint, int modifierParameter, std::vector<CKey>& keys)
{
    const int modifiers = modifierParameter > 1 ? (modifierParameter - 1) & ~lockBits : 0;
    if (modifiers & ~(shiftBit | ctrlBit))
        return;
    if (modifiers & ctrlBit) {
        for (const CControlKey& control : controlKeys)
            if (control.character == codePoint || control.character == shiftedCodePoint) {
                keys.push_back({control.code, control.second});
                return;
            }
        if ((codePoint >= 'a' && codePoint <= 'z') || (codePoint >= 'A' && codePoint <= 'Z'))
            keys.push_back({codePoint & 0x1F});
        return;
    }
    if (modifiers & shiftBit)
        codePoint = shiftedCodePoint > 0                   ? shiftedCodePoint
                    : codePoint >= 'a' && codePoint <= 'z' ? codePoint - 'a' + 'A'
                                                           : codePoint;
    if (codePoint == 0x7F) {
        keys.push_back({8});  // Backspace
    } else if (codePoint > 0 && codePoint < 0x80) {
        keys.push_back({codePoint});
    } else if (const int glyph = UnicodeToCp437(static_cast<char32_t>(codePoint)); glyph >= 0) {
        keys.push_back({glyph});
    }
}

void CKeyDecoder::Utf8(unsigned char byte, std::vector<CKey>& keys)
{
    if (state == EState::utf8) {
        if ((byte & 0xC0) != 0x80) {
            Reset();  // the character was cut off: drop it and read this byte afresh
            FeedByte(byte, keys);
            return;
        }
        character = character << 6 | (byte & 0x3F);
        if (--continuationsLeft > 0)
            return;
        const bool valid = character >= smallestForLength && character <= 0x10FFFF && (character < 0xD800 || character > 0xDFFF);
        const int glyph = valid && !dropCharacter ? UnicodeToCp437(character) : -1;
        // Alpha is byte 224, the lead code of the cursor keys, and comes alone all the same, as
        // the console gives it.
        if (glyph >= 0)
            keys.push_back({glyph});
        Reset();
        return;
    }
    struct CLead {
        unsigned char mask, value;
        int continuations;
        char32_t smallest;
    };
    static constexpr CLead leads[] = {{0xE0, 0xC0, 1, 0x80}, {0xF0, 0xE0, 2, 0x800}, {0xF8, 0xF0, 3, 0x10000}};
    for (const CLead& lead : leads)
        if ((byte & lead.mask) == lead.value) {
            state = EState::utf8;
            character = byte & static_cast<unsigned char>(~lead.mask);
            continuationsLeft = lead.continuations;
            smallestForLength = lead.smallest;
            return;
        }
    // A stray continuation byte or an invalid lead: no character.
}
