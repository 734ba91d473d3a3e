#pragma once

#include <cstddef>
#include <cstdint>

// Told of each console function call that acted on the screen buffer, after the call, with what
// it did: a program that plays the game can record the calls as the game makes them (the
// benchmark does, to replay them through other consoles).
class CConsoleObserver {
public:
    virtual void CursorMoved(int x, int y) = 0;
    virtual void AttributeSet(std::uint16_t attribute) = 0;
    // The text of one _cprintf. What printf writes reaches the console through standard output,
    // not through a console function.
    virtual void TextWritten(const char* bytes, std::size_t size) = 0;
    // The cells filled: `count` those the fill reached.
    virtual void GlyphFilled(unsigned char glyph, std::size_t count, int x, int y) = 0;
    virtual void AttributeFilled(std::uint16_t attribute, std::size_t count, int x, int y) = 0;

protected:
    ~CConsoleObserver() = default;
};

// From now on the console functions tell `observer` of each call; nullptr: nobody.
void ObserveConsole(CConsoleObserver* observer);
