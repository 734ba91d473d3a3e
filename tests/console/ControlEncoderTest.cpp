/*
 * Checks the exact bytes an output encoder produces for cursor moves, erasing, colours and
 * characters, and its translation of console colour numbers to ANSI ones. A table pairs each
 * emitting call with the bytes it must add; a single test walks it and makes each call twice, with
 * a buffer and without. Glyph calls go through one of two shared encoder objects, because their
 * bytes depend on how the object was built; the other calls are static. The colour translation has
 * a test of its own, with the 16 expected numbers written out.
 */
#include "console/emulated/CControlEncoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using E = CControlEncoder;
// Passed for a colour that must stay as it is: the encoder then leaves its parameter out.
// Colours(false, 7, keep, b) gives only 37, and with both colours kept, no reset and no reverse
// video, nothing is sent and the count is 0.
constexpr int keep = CControlEncoder::unchanged;
// Unlike keep, this does send something: 39 as a foreground and 49 as a background. Using keep in
// its place would leave the last colour in force where the default is wanted.
constexpr int byDefault = CControlEncoder::defaultColour;

// True makes Glyph write UTF-8, so one glyph number may take several bytes: 0xDB becomes e2 96 88.
// At namespace scope the table's lambdas can name the object without a capture.
const CControlEncoder utf8{true};
// Here the same glyph numbers come out as one plain character, 0xDB as # and 0x82 as e, so the
// expected count in these rows is 1.
const CControlEncoder ascii{false};

// One row of the table, filled in by position, so the order of the fields matters. In a cursor
// row, Position takes the column first and counts from 0, while the bytes carry the row first and
// count from 1: Position(79, 24, b) gives \x1b[25;80H. It also leaves out a 1, so Position(4, 0,
// b) gives \x1b[;5H, where FullPosition writes both numbers.
struct CEmitCase {
    const char* name;
    // Takes the buffer as a parameter so that the test can make the very same call with a string
    // and with a null pointer. It runs twice for each row, so it must give the same result each
    // time.
    std::function<int(std::string*)> emit;
    // Only what the call adds; empty where nothing is to be sent. The literals convert as C
    // strings, so an expected zero byte would cut off the rest, and a hex escape takes in every
    // hex digit after it: \x1b ends where it does because [ is not one.
    std::string bytes;
};

// clang-format off
const CEmitCase emitCases[] = {
    {"CUP home",                       [](std::string* b) { return E::Position(0, 0, b); },     "\x1b[H"},
    {"CUP in the first row",           [](std::string* b) { return E::Position(4, 0, b); },     "\x1b[;5H"},
    {"CUP in the first column",        [](std::string* b) { return E::Position(0, 4, b); },     "\x1b[5H"},
    {"CUP at 9",                       [](std::string* b) { return E::Position(8, 8, b); },     "\x1b[9;9H"},
    {"CUP at 10",                      [](std::string* b) { return E::Position(9, 9, b); },     "\x1b[10;10H"},
    {"CUP at 99",                      [](std::string* b) { return E::Position(98, 98, b); },   "\x1b[99;99H"},
    {"CUP at 100",                     [](std::string* b) { return E::Position(99, 99, b); },   "\x1b[100;100H"},
    {"CUP at the last cell of 80x25",  [](std::string* b) { return E::Position(79, 24, b); },   "\x1b[25;80H"},
    {"full CUP home",                  [](std::string* b) { return E::FullPosition(0, 0, b); }, "\x1b[1;1H"},
    {"full CUP at 10",                 [](std::string* b) { return E::FullPosition(9, 0, b); }, "\x1b[1;10H"},

    {"no row to move",                 [](std::string* b) { return E::Vertical(3, 3, b); },     ""},
    {"a row down",                     [](std::string* b) { return E::Vertical(3, 4, b); },     "\n"},
    {"three rows down, by LF",         [](std::string* b) { return E::Vertical(3, 6, b); },     "\n\n\n"},
    {"four rows down, by CUD",         [](std::string* b) { return E::Vertical(3, 7, b); },     "\x1b[4B"},
    {"9 rows down",                    [](std::string* b) { return E::Vertical(0, 9, b); },     "\x1b[9B"},
    {"10 rows down",                   [](std::string* b) { return E::Vertical(0, 10, b); },    "\x1b[10B"},
    {"100 rows down",                  [](std::string* b) { return E::Vertical(0, 100, b); },   "\x1b[100B"},
    {"a row up, the 1 left out",       [](std::string* b) { return E::Vertical(4, 3, b); },     "\x1b[A"},
    {"two rows up",                    [](std::string* b) { return E::Vertical(4, 2, b); },     "\x1b[2A"},
    {"99 rows up",                     [](std::string* b) { return E::Vertical(100, 1, b); },   "\x1b[99A"},

    {"no column to move",              [](std::string* b) { return E::Horizontal(5, 5, b); },   ""},
    {"a column right, the 1 left out", [](std::string* b) { return E::Horizontal(5, 6, b); },   "\x1b[C"},
    {"9 columns right",                [](std::string* b) { return E::Horizontal(5, 14, b); },  "\x1b[9C"},
    {"10 columns right",               [](std::string* b) { return E::Horizontal(5, 15, b); },  "\x1b[10C"},
    {"a column left, by BS",           [](std::string* b) { return E::Horizontal(6, 5, b); },   "\b"},
    {"three columns left, by BS",      [](std::string* b) { return E::Horizontal(8, 5, b); },   "\b\b\b"},
    {"four columns left, by CUB",      [](std::string* b) { return E::Horizontal(9, 5, b); },   "\x1b[4D"},
    {"10 columns left",                [](std::string* b) { return E::Horizontal(15, 5, b); },  "\x1b[10D"},
    {"CR",                             [](std::string* b) { return E::CarriageReturn(b); },     "\r"},
    {"LF",                             [](std::string* b) { return E::LineFeed(b); },           "\n"},

    {"ECH of a cell, the 1 left out",  [](std::string* b) { return E::Erase(1, b); },           "\x1b[X"},
    {"ECH of 9",                       [](std::string* b) { return E::Erase(9, b); },           "\x1b[9X"},
    {"ECH of 10",                      [](std::string* b) { return E::Erase(10, b); },          "\x1b[10X"},
    {"ECH of 99",                      [](std::string* b) { return E::Erase(99, b); },          "\x1b[99X"},
    {"ECH of 100",                     [](std::string* b) { return E::Erase(100, b); },         "\x1b[100X"},
    {"ED",                             [](std::string* b) { return E::Clear(b); },              "\x1b[2J"},

    {"the reset alone",                [](std::string* b) { return E::Colours(true, keep, keep, b); },        "\x1b[0m"},
    {"the reset and a background",     [](std::string* b) { return E::Colours(true, keep, 0, b); },           "\x1b[0;40m"},
    {"the reset and both colours",     [](std::string* b) { return E::Colours(true, 15, 4, b); },             "\x1b[0;97;44m"},
    {"both colours",                   [](std::string* b) { return E::Colours(false, 1, 6, b); },            "\x1b[31;46m"},
    {"a foreground",                   [](std::string* b) { return E::Colours(false, 7, keep, b); },          "\x1b[37m"},
    {"a bright foreground",            [](std::string* b) { return E::Colours(false, 8, keep, b); },          "\x1b[90m"},
    {"bright white",                   [](std::string* b) { return E::Colours(false, 15, keep, b); },         "\x1b[97m"},
    {"a background",                   [](std::string* b) { return E::Colours(false, keep, 7, b); },          "\x1b[47m"},
    {"a bright background, 3 digits",  [](std::string* b) { return E::Colours(false, keep, 8, b); },          "\x1b[100m"},
    {"a bright white background",      [](std::string* b) { return E::Colours(false, keep, 15, b); },         "\x1b[107m"},
    {"the default colours",            [](std::string* b) { return E::Colours(false, byDefault, byDefault, b); }, "\x1b[39;49m"},
    {"no colour to set",               [](std::string* b) { return E::Colours(false, keep, keep, b); },       ""},
    {"reverse video of bright white",  [](std::string* b) { return E::Colours(false, 15, keep, b, E::EReverse::on); },  "\x1b[7;97m"},
    {"reverse video off",              [](std::string* b) { return E::Colours(false, keep, keep, b, E::EReverse::off); }, "\x1b[27m"},
    {"the reset and reverse video",    [](std::string* b) { return E::Colours(true, 15, keep, b, E::EReverse::on); },   "\x1b[0;7;97m"},

    {"an ASCII character",             [](std::string* b) { return E::Character(U'A', b); },             "A"},
    {"a character of 2 bytes",         [](std::string* b) { return E::Character(U'\u00e9', b); },        "\xc3\xa9"},
    {"a character of 3 bytes",         [](std::string* b) { return E::Character(U'\u2588', b); },        "\xe2\x96\x88"},
    {"a character of 4 bytes",         [](std::string* b) { return E::Character(U'\U0001F3D3', b); },    "\xf0\x9f\x8f\x93"},
    {"a glyph of ASCII in UTF-8",      [](std::string* b) { return utf8.Glyph('A', b); },                "A"},
    {"the solid block in UTF-8",       [](std::string* b) { return utf8.Glyph(0xDB, b); },               "\xe2\x96\x88"},
    {"an accented letter in UTF-8",    [](std::string* b) { return utf8.Glyph(0x82, b); },               "\xc3\xa9"},
    {"byte 0, a blank",                [](std::string* b) { return utf8.Glyph(0x00, b); },               " "},
    {"a symbol below 0x20 in UTF-8",   [](std::string* b) { return utf8.Glyph(0x01, b); },               "\xe2\x98\xba"},
    {"the house, 0x7F, in UTF-8",      [](std::string* b) { return utf8.Glyph(0x7F, b); },               "\xe2\x8c\x82"},
    {"the solid block in ASCII",       [](std::string* b) { return ascii.Glyph(0xDB, b); },              "#"},
    {"a corner in ASCII",              [](std::string* b) { return ascii.Glyph(0xC9, b); },              "+"},
    {"an accented letter in ASCII",    [](std::string* b) { return ascii.Glyph(0x82, b); },              "e"},
    {"a symbol below 0x20 in ASCII",   [](std::string* b) { return ascii.Glyph(0x01, b); },              "o"},
};
// clang-format on

}  // namespace

// Each emitter appends its control's bytes after what the buffer holds, returns how many, and
// without a buffer returns the same count: what the planning weighs is what is sent.
TEST(ControlEncoderTest, EachEmitterCountsWhatItAppends)
{
    // The checks in the loop are EXPECT, not ASSERT, so a row that fails does not keep the later
    // ones from running.
    for (const CEmitCase& c : emitCases) {
        // The buffer starts with text so that a call which cleared or overwrote it would fail;
        // with an empty one, appending and assigning would look alike.
        std::string bytes = "before";
        const int appended = c.emit(&bytes);
        EXPECT_EQ(bytes, "before" + c.bytes) << c.name;
        // The count is of added bytes, not of the buffer or of characters: CUP home must return 3
        // though the buffer then holds 9, and the solid block in UTF-8 returns 3 for one
        // character.
        EXPECT_EQ(appended, static_cast<int>(c.bytes.size())) << c.name;
        EXPECT_EQ(c.emit(nullptr), appended) << c.name;
    }
}

// The console's colour bits are blue 1, green 2, red 4; ANSI's red 1, green 2, blue 4; bright is
// 8 in both.
TEST(ControlEncoderTest, MapsAttributeColoursToAnsi)
{
    // clang-format off
    const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7,
                          8, 12, 10, 14, 9, 13, 11, 15};
    // clang-format on
    for (int attributeColour = 0; attributeColour < 16; ++attributeColour)
        EXPECT_EQ(CControlEncoder::AnsiColour(attributeColour), ansi[attributeColour]) << attributeColour;
}
