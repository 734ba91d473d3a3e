/*
 * Prepares the bytes of all 256 glyphs at construction, through the same UTF-8 encoder that serves
 * single characters, so that Glyph later only counts or copies them. Number digits are written
 * here too, once the header's AddNumber has counted them.
 */
#include "CControlEncoder.h"

#include "Cp437.h"

#include <algorithm>

CControlEncoder::CControlEncoder(bool utf8Glyphs) : utf8(utf8Glyphs)
{
    // Each glyph's bytes made by the emitters themselves, so that a glyph costs what it sends.
    std::string encoded;
    for (int glyph = 0; glyph < 256; ++glyph) {
        encoded.clear();
        const auto byte = static_cast<unsigned char>(glyph);
        if (utf8)
            Character(Cp437ToUnicode(byte), &encoded);
        else
            encoded = Cp437ToAscii(byte);
        CGlyphBytes& bytes = glyphs[glyph];
        bytes.size = static_cast<unsigned char>(encoded.size());  // code page 437 is all in 3 bytes of UTF-8
        std::copy(encoded.begin(), encoded.end(), bytes.bytes);
    }
}

int CControlEncoder::Character(char32_t character, std::string* bytes)
{
    if (character < 0x80) {
        const char ascii = static_cast<char>(character);
        return Add({&ascii, 1}, bytes);
    }
    char encoded[4];
    int size = 0;
    if (character < 0x800) {
        encoded[size++] = static_cast<char>(0xC0 | character >> 6);
    } else if (character < 0x10000) {
        // U+2588 takes this branch: its top four bits, 2, give E2, the middle six, 0x16, give 96,
        // and the shared last step adds 88.
        encoded[size++] = static_cast<char>(0xE0 | character >> 12);
        encoded[size++] = static_cast<char>(0x80 | (character >> 6 & 0x3F));
    } else {
        encoded[size++] = static_cast<char>(0xF0 | character >> 18);
        encoded[size++] = static_cast<char>(0x80 | (character >> 12 & 0x3F));
        encoded[size++] = static_cast<char>(0x80 | (character >> 6 & 0x3F));
    }
    encoded[size++] = static_cast<char>(0x80 | (character & 0x3F));
    return Add({encoded, static_cast<std::size_t>(size)}, bytes);
}

// `digits` must be the exact count: fewer drops leading digits, more pads with zeros, and over 10
// overruns `text`.
void CControlEncoder::AppendDigits(std::string& bytes, int number, int digits)
{
    char text[10];
    // Filled from the right, as the remainder yields the lowest digit first: 120 is stored as 0,
    // 2, 1 backwards.
    for (int i = digits; i > 0; number /= 10)
        text[--i] = static_cast<char>('0' + number % 10);
    bytes.append(text, static_cast<std::size_t>(digits));
}
