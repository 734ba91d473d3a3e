#pragma once

#include <string>
#include <string_view>

// The bytes of every control the console sends a terminal, and of its glyphs. Each emitter
// returns how many bytes its control takes and appends them to `bytes` only where it is handed
// a buffer, so that what a control costs and what it sends are the same code: a plan weighs its
// choices with the counting form and sends the one it chose with the other. Columns and rows
// count from 0; the controls count from 1. It does no I/O.
//
// The emitters are defined here, in the header, so that the counting form, which the presenter
// calls many times for each control it sends, compiles down to the arithmetic.
class CControlEncoder {
public:
    // A colour for Colours is an ANSI colour from 0 to 15, or one of these.
    static constexpr int defaultColour = -1;  // the terminal's default: SGR 39 or 49
    static constexpr int unchanged = -2;      // left as it is: its parameter left out
    // Reverse video for Colours, which swaps the colours a cell is shown in: on (SGR 7), off
    // (SGR 27), or left as it is.
    enum class EReverse { unchanged, on, off };

    // `utf8`: the terminal shows UTF-8; otherwise glyphs are sent as ASCII look-alikes.
    explicit CControlEncoder(bool utf8);

    bool Utf8() const { return utf8; }

    // The ANSI colour of a console attribute's four colour bits: the console's are blue 1,
    // green 2, red 4, ANSI's the other way round; the fourth bit, bright, is 8 in both.
    static int AnsiColour(int attributeColour);

    // SGR: "ESC [ 0 ; 7 ; foreground ; background m", each parameter only where it is wanted;
    // 0 turns bold, underline, reverse video and the like off, and the colours back to the
    // default. Nothing at all where none is wanted.
    static int Colours(bool reset, int foreground, int background, std::string* bytes = nullptr,
                       EReverse reverse = EReverse::unchanged);
    // CUP with the 1s left out: ESC[H, ESC[5H, ESC[;5H, ESC[5;5H.
    static int Position(int x, int y, std::string* bytes = nullptr);
    // CUP with both its parameters, as a literal port of the console functions writes it.
    static int FullPosition(int x, int y, std::string* bytes = nullptr);
    // From row `from` to row `to` in the same column: down by line feeds where they are shorter
    // than CUD (with output processing off, LF only moves down), up by CUU.
    static int Vertical(int from, int to, std::string* bytes = nullptr);
    // From column `from` to column `to` in the same row: right by CUF, left by backspaces where
    // they are shorter than CUB.
    static int Horizontal(int from, int to, std::string* bytes = nullptr);
    static int CarriageReturn(std::string* bytes = nullptr) { return Add("\r", bytes); }
    // LF: a row down, and at the last row the screen scrolled up a row.
    static int LineFeed(std::string* bytes = nullptr) { return Add("\n", bytes); }
    // ECH: erases `count` cells from the cursor on, in the background in force where the terminal
    // erases so; the cursor stays.
    static int Erase(int count, std::string* bytes = nullptr) { return Control(count, 'X', bytes); }
    // ED 2: erases the whole screen, as ECH does its cells; the cursor stays.
    static int Clear(std::string* bytes = nullptr) { return Add("\x1b[2J", bytes); }
    // One character in UTF-8.
    static int Character(char32_t character, std::string* bytes = nullptr);
    // The glyph of a code page 437 byte: its character in UTF-8, or its ASCII look-alike.
    int Glyph(unsigned char glyph, std::string* bytes = nullptr) const;

private:
    static int Add(std::string_view text, std::string* bytes);
    static int Repeat(char byte, int count, std::string* bytes);
    static int AddNumber(int number, std::string* bytes);
    // Out of line, so that the emitters stay small where they are inlined: a frame weighs many
    // numbers, and sends a few.
    static void AppendDigits(std::string& bytes, int number, int digits);
    // "ESC [ count final", the count left out where it is 1.
    static int Control(int count, char final, std::string* bytes);
    static int CursorPosition(int x, int y, bool leaveOutOnes, std::string* bytes);
    // `count` times a byte that moves the cursor a cell, where they are shorter than the control
    // that moves it as far; the control otherwise.
    static int Steps(int count, char byte, char final, std::string* bytes);
    // An SGR parameter, after a separator where it is not the first.
    static int Parameter(int code, int index, std::string* bytes);

    // A glyph's bytes, made once by Character or as its look-alike.
    struct CGlyphBytes {
        char bytes[3];
        unsigned char size;
    };

    bool utf8;
    CGlyphBytes glyphs[256];
};

inline int CControlEncoder::Add(std::string_view text, std::string* bytes)
{
    if (bytes != nullptr)
        bytes->append(text.data(), text.size());
    return static_cast<int>(text.size());
}

inline int CControlEncoder::Repeat(char byte, int count, std::string* bytes)
{
    if (bytes != nullptr)
        bytes->append(static_cast<std::size_t>(count), byte);
    return count;
}

inline int CControlEncoder::AddNumber(int number, std::string* bytes)
{
    // Compared rather than divided: a frame weighs many numbers, nearly all below 1,000.
    int digits = number < 10 ? 1 : number < 100 ? 2 : 3;
    for (int rest = number / 1000; rest > 0; rest /= 10)
        ++digits;
    if (bytes != nullptr)
        AppendDigits(*bytes, number, digits);
    return digits;
}

inline int CControlEncoder::Control(int count, char final, std::string* bytes)
{
    int size = Add("\x1b[", bytes);
    if (count != 1)
        size += AddNumber(count, bytes);
    return size + Add({&final, 1}, bytes);
}

inline int CControlEncoder::AnsiColour(int attributeColour)
{
    static constexpr int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return ansi[attributeColour & 7] | (attributeColour & 8);
}

inline int CControlEncoder::Parameter(int code, int index, std::string* bytes)
{
    const int separator = index > 0 ? Add(";", bytes) : 0;
    return separator + AddNumber(code, bytes);
}

inline int CControlEncoder::Colours(bool reset, int foreground, int background, std::string* bytes, EReverse reverse)
{
    if (!reset && reverse == EReverse::unchanged && foreground == unchanged && background == unchanged)
        return 0;
    int size = Add("\x1b[", bytes);
    int parameters = 0;
    if (reset)
        size += Parameter(0, parameters++, bytes);
    if (reverse != EReverse::unchanged)
        size += Parameter(reverse == EReverse::on ? 7 : 27, parameters++, bytes);
    if (foreground != unchanged) {
        const int code = foreground == defaultColour ? 39 : foreground < 8 ? 30 + foreground : 90 + foreground - 8;
        size += Parameter(code, parameters++, bytes);
    }
    if (background != unchanged) {
        const int code = background == defaultColour ? 49 : background < 8 ? 40 + background : 100 + background - 8;
        size += Parameter(code, parameters++, bytes);
    }
    return size + Add("m", bytes);
}

inline int CControlEncoder::CursorPosition(int x, int y, bool leaveOutOnes, std::string* bytes)
{
    int size = Add("\x1b[", bytes);
    if (y > 0 || !leaveOutOnes)
        size += AddNumber(y + 1, bytes);
    if (x > 0 || !leaveOutOnes) {
        size += Add(";", bytes);
        size += AddNumber(x + 1, bytes);
    }
    return size + Add("H", bytes);
}

inline int CControlEncoder::Position(int x, int y, std::string* bytes)
{
    return CursorPosition(x, y, true, bytes);
}

inline int CControlEncoder::FullPosition(int x, int y, std::string* bytes)
{
    return CursorPosition(x, y, false, bytes);
}

inline int CControlEncoder::Steps(int count, char byte, char final, std::string* bytes)
{
    const int control = Control(count, final, nullptr);
    if (count < control)
        return Repeat(byte, count, bytes);
    return bytes != nullptr ? Control(count, final, bytes) : control;
}

inline int CControlEncoder::Vertical(int from, int to, std::string* bytes)
{
    const int down = to - from;
    if (down > 0)
        return Steps(down, '\n', 'B', bytes);
    return down < 0 ? Control(-down, 'A', bytes) : 0;
}

inline int CControlEncoder::Horizontal(int from, int to, std::string* bytes)
{
    const int left = from - to;
    if (left > 0)
        return Steps(left, '\b', 'D', bytes);
    return left < 0 ? Control(-left, 'C', bytes) : 0;
}

inline int CControlEncoder::Glyph(unsigned char glyph, std::string* bytes) const
{
    const CGlyphBytes& encoded = glyphs[glyph];
    return Add({encoded.bytes, encoded.size}, bytes);
}
