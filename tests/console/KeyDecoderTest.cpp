/*
 * Checks how a terminal's input bytes become the console's key codes. One table of byte strings
 * and the codes they must give is decoded row by row, cut into pieces, and joined into one read.
 * The other tests cover what the table cannot: timeouts, broken and overlong sequences, random
 * bytes, and cursor position reports among the keys. The decoder is told the time by its caller,
 * so the tests make up their own clock and never sleep; keys held back by a timeout come out only
 * when Expire or Flush is called.
 */
#include "KeyDecoding.h"
#include "console/emulated/CKeyDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// Taken from the decoder, so the tests that use it follow a change of its value. It has to stay
// above 25, the gap in ms between pieces in JoinsAKeyArrivingInPieces, or an Esc there would
// become a key before its sequence went on.
constexpr long long timeout = CKeyDecoder::escapeTimeoutMs;

struct CKeyCase {
    const char* name;
    // A sequence must be complete here, since the rows are also run together into one read; one
    // ending in a lone Esc belongs in TimedOutPrefixes. A zero byte needs the std::string
    // constructor, as in the Ctrl+Space row, because a literal would end at it.
    std::string bytes;
    CCodes codes;
};

// What the keys of common terminals send, and the console's codes for them.
const std::vector<CKeyCase> keyCases = {
    {"Tab", "\t", {9}},
    {"Enter", "\r", {13}},
    {"Space", " ", {32}},
    {"letter H", "H", {72}},
    {"letter P", "P", {80}},
    {"semicolon", ";", {59}},
    {"Ctrl+C while signals are off", "\x03", {3}},
    {"Backspace", "\x7f", {8}},
    {"Ctrl+Space", std::string(1, '\0'), {0, 3}},
    {"Up, normal cursor mode", "\x1b[A", {224, 72}},
    {"Down, normal cursor mode", "\x1b[B", {224, 80}},
    {"Right, normal cursor mode", "\x1b[C", {224, 77}},
    {"Left, normal cursor mode", "\x1b[D", {224, 75}},
    {"Up, application cursor mode", "\x1bOA", {224, 72}},
    {"Down, application cursor mode", "\x1bOB", {224, 80}},
    {"Left, application cursor mode", "\x1bOD", {224, 75}},
    {"Shift+Up, xterm", "\x1b[1;2A", {224, 72}},
    {"Shift+Down, xterm", "\x1b[1;2B", {224, 80}},
    {"Shift+Up, rxvt", "\x1b[a", {224, 72}},
    {"Ctrl+Up, xterm", "\x1b[1;5A", {224, 141}},
    {"Ctrl+Down, xterm", "\x1b[1;5B", {224, 145}},
    {"Ctrl+Left, xterm", "\x1b[1;5D", {224, 115}},
    {"Ctrl+Up, rxvt", "\x1bOa", {224, 141}},
    {"Ctrl+Down, rxvt", "\x1bOb", {224, 145}},
    {"Alt+Up, xterm", "\x1b[1;3A", {0, 152}},
    {"Alt+Down, xterm", "\x1b[1;3B", {0, 160}},
    {"Alt+Up, rxvt", "\x1b\x1b[A", {0, 152}},
    {"Alt+Down, application mode with meta prefix", "\x1b\x1bOB", {0, 160}},
    {"Ctrl+Alt+Up: Alt wins", "\x1b[1;7A", {0, 152}},
    {"F1, xterm", "\x1bOP", {0, 59}},
    {"F1, vt220 and rxvt", "\x1b[11~", {0, 59}},
    {"F1, Linux console", "\x1b[[A", {0, 59}},
    {"F5, Linux console", "\x1b[[E", {0, 63}},
    {"Shift+F1, xterm", "\x1b[1;2P", {0, 84}},
    {"Ctrl+F1, rxvt", "\x1b[11^", {0, 94}},
    {"F4, xterm", "\x1bOS", {0, 62}},
    {"F5", "\x1b[15~", {0, 63}},
    {"F10", "\x1b[21~", {0, 68}},
    {"F12", "\x1b[24~", {224, 134}},
    {"Home", "\x1b[H", {224, 71}},
    {"Home, vt220", "\x1b[1~", {224, 71}},
    {"End, application mode", "\x1bOF", {224, 79}},
    {"End, vt220", "\x1b[4~", {224, 79}},
    {"Insert", "\x1b[2~", {224, 82}},
    {"Shift+Insert, rxvt", "\x1b[2$", {224, 82}},
    {"Delete", "\x1b[3~", {224, 83}},
    {"Page Up", "\x1b[5~", {224, 73}},
    {"Ctrl+Page Up", "\x1b[5;5~", {224, 132}},
    {"Page Down", "\x1b[6~", {224, 81}},
    {"keypad Enter, application mode", "\x1bOM", {13}},
    {"keypad 7, application mode", "\x1bOw", {'7'}},
    {"e acute, UTF-8", "\xc3\xa9", {0x82}},
    {"u umlaut, UTF-8", "\xc3\xbc", {0x81}},
    {"n tilde, UTF-8", "\xc3\xb1", {0xA4}},
    {"pound sign, UTF-8", "\xc2\xa3", {0x9C}},
    {"alpha, byte 224 in the code page, alone as the console gives it", "\xce\xb1", {224}},
    {"euro sign, not in the code page", "\xe2\x82\xac", {}},
    {"emoji, not in the code page", "\xf0\x9f\x98\x80", {}},
    {"overlong slash", "\xc0\xaf", {}},
    {"stray continuation byte", "\x80", {}},
    {"bracketed paste start", "\x1b[200~", {}},
    {"unknown numbered key", "\x1b[99~", {}},
    {"focus in", "\x1b[I", {}},
    {"SGR mouse press", "\x1b[<0;10;5M", {}},
    {"urxvt mouse press", "\x1b[32;10;5M", {}},
    {"X10 mouse press, then P", "\x1b[M#HHP", {80}},
    {"X10 mouse press far right, its bytes past 127", "\x1b[M \xc8\x9f", {}},
    {"cursor position report", "\x1b[12;40R", {}},
    {"kitty protocol: Esc", "\x1b[27u", {27}},
    {"kitty protocol: Enter", "\x1b[13u", {13}},
    {"kitty protocol: Tab", "\x1b[9u", {9}},
    {"kitty protocol: Backspace", "\x1b[127u", {8}},
    {"kitty protocol: Space, every key reported", "\x1b[32u", {32}},
    {"kitty protocol: Ctrl+C", "\x1b[99;5u", {3}},
    {"kitty protocol: Ctrl+C repeated", "\x1b[99;5:2u", {3}},
    {"kitty protocol: Ctrl+C released", "\x1b[99;5:3u", {}},
    {"kitty protocol: Ctrl+A", "\x1b[97;5u", {1}},
    {"kitty protocol: Ctrl+Backslash", "\x1b[92;5u", {28}},
    {"kitty protocol: Ctrl+Space", "\x1b[32;5u", {0, 3}},
    {"kitty protocol: Shift+H with its shifted key", "\x1b[104:72;2u", {72}},
    {"kitty protocol: Shift+P", "\x1b[112;2u", {80}},
    {"kitty protocol: h with Caps Lock on", "\x1b[104;65u", {104}},
    {"kitty protocol: e acute", "\x1b[233u", {0x82}},
    {"kitty protocol: Alt+x", "\x1b[120;3u", {}},
    {"kitty protocol: Shift alone", "\x1b[57441;2u", {}},
    {"kitty protocol: no code", "\x1b[u", {}},
    {"kitty protocol: alpha, alone as the console gives it", "\x1b[945u", {224}},
    {"kitty protocol: Up released", "\x1b[1;1:3A", {}},
    {"modifyOtherKeys: Esc", "\x1b[27;1;27~", {27}},
    {"modifyOtherKeys: Enter", "\x1b[27;1;13~", {13}},
    {"modifyOtherKeys: Ctrl+C", "\x1b[27;5;99~", {3}},
    {"modifyOtherKeys: Ctrl+Backslash", "\x1b[27;5;92~", {28}},
    {"modifyOtherKeys: Shift+H", "\x1b[27;2;72~", {72}},
    {"modifyOtherKeys: Alt+x", "\x1b[27;3;120~", {}},
    {"DEC private reply", "\x1b[?1;2c", {}},
    {"unknown SS3 key", "\x1bOZ", {}},
    {"Alt+x as ESC prefix", "\x1bx", {}},
    {"Alt+e acute as ESC prefix", "\x1b\xc3\xa9", {}},
    {"Alt+Enter", "\x1b\r", {}},
};

}  // namespace

TEST(KeyDecoderTest, DecodesEachKey)
{
    for (const CKeyCase& key : keyCases)
        EXPECT_EQ(Decode(key.bytes), key.codes) << key.name;
}

// A key's bytes may come in pieces of any size, from one byte at a time to all but the last byte
// in the first piece, each piece up to 25 ms after the one before.
TEST(KeyDecoderTest, JoinsAKeyArrivingInPieces)
{
    // Piece sizes run from 1 to one less than the key's length, so a key of one byte has no round
    // here. The six bytes of Ctrl+Up in xterm, cut by 4, come as 4 bytes at 0 ms and 2 at 25 ms.
    for (const CKeyCase& key : keyCases)
        for (std::size_t piece = 1; piece < key.bytes.size(); ++piece) {
            CKeyDecoder decoder;
            std::vector<CKey> keys;
            const auto* bytes = reinterpret_cast<const unsigned char*>(key.bytes.data());
            long long now = 0;
            for (std::size_t at = 0; at < key.bytes.size(); at += piece, now += 25) {
                decoder.Expire(now, keys);
                decoder.Feed(bytes + at, static_cast<int>(std::min(piece, key.bytes.size() - at)), now, keys);
            }
            decoder.Expire(now + 1000, keys);
            EXPECT_EQ(Codes(keys), key.codes) << key.name << " in pieces of " << piece;
        }
}

// Joins every row into one buffer, so a row that took a byte too many or too few would upset the
// row after it. Rows without codes stay in the bytes but add nothing to the expected list: they
// must vanish without touching their neighbours.
TEST(KeyDecoderTest, KeysInOneReadComeInOrder)
{
    std::string bytes;
    CCodes expected;
    for (const CKeyCase& key : keyCases) {
        bytes += key.bytes;
        expected.insert(expected.end(), key.codes.begin(), key.codes.end());
    }
    EXPECT_EQ(Decode(bytes), expected);
}

// A lone Esc is told from the start of a sequence by time alone.
TEST(KeyDecoderTest, LoneEscapeCountsOnlyAfterTheTimeout)
{
    CKeyDecoder decoder;
    std::vector<CKey> keys;
    const unsigned char esc = 0x1B;
    decoder.Feed(&esc, 1, 100, keys);
    EXPECT_EQ(decoder.Deadline(), 100 + timeout);
    // The limit is exact: one millisecond early gives nothing, and the deadline itself already
    // gives the key.
    decoder.Expire(100 + timeout - 1, keys);
    EXPECT_TRUE(keys.empty());
    decoder.Expire(100 + timeout, keys);
    EXPECT_EQ(Codes(keys), CCodes{27});
    EXPECT_FALSE(decoder.Deadline().has_value());
}

// What a key cut off at its end gives, once its timeout has passed, or at once when the input
// has ended (Flush).
TEST(KeyDecoderTest, TimedOutPrefixes)
{
    struct CCase {
        const char* name;
        std::string bytes;
        CCodes codes;
    } cases[] = {
        {"Esc", "\x1b", {27}},
        {"Esc pressed twice", "\x1b\x1b", {27, 27}},
        {"Esc pressed three times", "\x1b\x1b\x1b", {27, 27}},
        {"cut-off CSI", "\x1b[1;5", {}},
        {"cut-off SS3", "\x1bO", {}},
        {"cut-off Linux function key", "\x1b[[", {}},
        {"cut-off UTF-8", "\xe2\x96", {}},
        {"Tab, then a lone Esc", "\t\x1b", {9, 27}},
    };
    // Each row is settled twice: by time, inside Decode, and by Flush. A sequence cut off after
    // its introducer gives no key either way, while three Escs give two.
    for (const CCase& c : cases) {
        EXPECT_EQ(Decode(c.bytes), c.codes) << c.name;
        CKeyDecoder decoder;
        std::vector<CKey> keys;
        decoder.Feed(reinterpret_cast<const unsigned char*>(c.bytes.data()), static_cast<int>(c.bytes.size()), 0, keys);
        decoder.Flush(keys);
        EXPECT_EQ(Codes(keys), c.codes) << c.name << ", flushed";
        EXPECT_FALSE(decoder.Deadline().has_value()) << c.name << ", flushed";
    }
}

// The same bytes as Up, \x1b[A, but the Esc has already been given out as a key when the rest
// comes. With nothing left open, [ and A are read as characters, though they arrive only 5 ms
// later.
TEST(KeyDecoderTest, EscapeThenLettersAfterTheTimeoutAreThreeKeys)
{
    CKeyDecoder decoder;
    std::vector<CKey> keys;
    decoder.Feed(reinterpret_cast<const unsigned char*>("\x1b"), 1, 0, keys);
    decoder.Expire(timeout, keys);
    decoder.Feed(reinterpret_cast<const unsigned char*>("[A"), 2, timeout + 5, keys);
    EXPECT_EQ(Codes(keys), (CCodes{27, '[', 'A'}));
}

// A byte that cannot belong to a sequence ends it; the byte is a key of its own.
TEST(KeyDecoderTest, BrokenSequenceIsDroppedAndTheNextKeyRead)
{
    EXPECT_EQ(Decode("\x1b[1\x1b[A"), (CCodes{224, 72}));
    EXPECT_EQ(Decode("\x1b[1\t"), CCodes{9});
    // The byte c3 is no part of a CSI sequence but begins a character, so it must not be lost with
    // the 5 before it: e acute is still read as 0x82.
    EXPECT_EQ(Decode("\x1b[5\xc3\xa9"), CCodes{0x82});
    EXPECT_EQ(Decode("\xc3\x1b[B"), (CCodes{224, 80}));
}

TEST(KeyDecoderTest, VeryLongSequenceIsSwallowedWhole)
{
    // The A ends a sequence of 15001 parameter bytes and goes with it, giving neither Up nor a
    // letter; the q after it shows that decoding has recovered. Both numbers are far past the
    // range of an int, so the decoder cannot count on their fitting.
    EXPECT_EQ(Decode("\x1b[" + std::string(10000, '1') + ";" + std::string(5000, '9') + "Aq"), CCodes{'q'});
}

// Random bytes at random times: every code is a byte value, and 27 comes only from an Esc
// whose timeout ran out.
TEST(KeyDecoderTest, SurvivesRandomBytes)
{
    // A fixed seed, and drawing with % rather than a library distribution, give the same bytes on
    // each run, so the round named in a failure can be repeated.
    std::mt19937 random(20261222);
    using namespace std::string_literals;
    // Bytes that open, continue and end sequences and characters, so that random input gets deep
    // into them. The s suffix keeps the zero byte at the end, which a conversion from a plain
    // literal would lose.
    const std::string alphabet = "\x1b[O;0123456789ABCDPQRSabcd~$^@\t \xc3\xa9\xe2\x96\x88\x80\xff\0"s;
    for (int round = 0; round < 2000; ++round) {
        CKeyDecoder decoder;
        std::vector<CKey> keys;
        long long now = 0;
        bool timedOut = false;
        const int length = static_cast<int>(random() % 64);
        for (int i = 0; i < length; ++i) {
            const auto byte =
                static_cast<unsigned char>(random() % 4 == 0 ? random() % 256 : alphabet[random() % alphabet.size()]);
            now += static_cast<long long>(random() % 30);
            // Must be read before Expire, which settles the pending bytes and clears the deadline.
            const bool due = decoder.Deadline().has_value() && now >= *decoder.Deadline();
            decoder.Expire(now, keys);
            timedOut = timedOut || due;
            decoder.Feed(&byte, 1, now, keys);
        }
        // Checked before the final Expire, which may rightly turn an Esc at the end of the round
        // into 27.
        if (!timedOut) {
            for (int code : Codes(keys))
                ASSERT_NE(code, 27) << "an Esc became a key while bytes kept coming, round " << round;
        }
        decoder.Expire(now + timeout, keys);
        for (int code : Codes(keys)) {
            ASSERT_GE(code, 0);
            ASSERT_LE(code, 255);
        }
    }
}

// The terminal's answers to a cursor position request come among the keys, whole or in pieces:
// they are counted, never read as keys, and no key around them is lost or held up.
TEST(KeyDecoderTest, TakesCursorPositionReportsOutFromAmongTheKeys)
{
    // Three reports, 12;40, 1;5 and 3;4, stand among the keys. The second has the form that xterm
    // gives Ctrl+F3, and here it counts as a report; \x1b[R, with no numbers, is F3.
    const std::string bytes = "a\x1b[12;40Rb\x1b[1;5R\x1b[B\x1b\x1b[3;4R\x1b[R";
    const CCodes codes{'a', 'b', 224, 80, 27, 0, 61};  // an Esc just before an answer; F3 alone is a key
    for (std::size_t piece = 1; piece <= bytes.size(); ++piece) {
        CKeyDecoder decoder;
        std::vector<CKey> keys;
        int reports = 0;
        // Time stays at 0 and Expire is not called: the lone Esc must come out because a report
        // follows it, not because it timed out.
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            reports += decoder.Feed(reinterpret_cast<const unsigned char*>(bytes.data()) + at,
                                    static_cast<int>(std::min(piece, bytes.size() - at)), 0, keys);
        EXPECT_EQ(reports, 3) << "in pieces of " << piece;
        EXPECT_EQ(Codes(keys), codes) << "in pieces of " << piece;
    }
}
