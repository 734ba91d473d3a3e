#pragma once

#include <string>
#include <string_view>
#include <vector>

// A terminal screen as a VT100-style terminal keeps it, for checking what a stream of bytes
// shows: UTF-8 text, CR, LF, BS, cursor positioning and moves, SGR colours, erasing in the
// current background, auto-wrap on and off. Anything else it receives is recorded as unknown.
class CVtScreen {
public:
    struct CCell {
        char32_t character = U' ';
        int foreground = -1;  // ANSI colour 0-15; -1 is the terminal's default
        int background = -1;
        bool written = false;  // false: still what the screen showed before the bytes came
        bool operator==(const CCell&) const = default;
    };

    CVtScreen(int columns, int rows, char32_t prior = U' ');
    // The screen resized, keeping what fits; new cells are blank.
    CVtScreen(const CVtScreen& from, int columns, int rows);

    void Feed(std::string_view bytes);
    // Off: erased and scrolled-in cells take the default colours, not the background in force,
    // as in terminals without background colour erase (GNU screen).
    void SetBackgroundErase(bool on) { backgroundErase = on; }

    int Columns() const { return columns; }
    int Rows() const { return rows; }
    int CursorX() const { return cursorX; }
    int CursorY() const { return cursorY; }
    bool AutoWrap() const { return autoWrap; }
    const CCell& At(int x, int y) const { return cells[static_cast<std::size_t>(y * columns + x)]; }
    // The row's characters as UTF-8.
    std::string Row(int y) const;
    std::string Text(int x, int y, int length) const;
    // Sequences received that this screen does not know, one entry each.
    const std::vector<std::string>& Unknown() const { return unknown; }
    // Lines scrolled off the top.
    int Scrolled() const { return scrolled; }

private:
    void Print(char32_t character);
    void LineFeed();
    void Control(char final, const std::string& params, bool privateMode);
    void Sgr(const std::string& params);
    void Report(const char* introducer, const std::string& params, char final);
    void Erase(int x, int y, int count);
    CCell& Cell(int x, int y) { return cells[static_cast<std::size_t>(y * columns + x)]; }

    int columns;
    int rows;
    std::vector<CCell> cells;
    int cursorX = 0;
    int cursorY = 0;
    bool pendingWrap = false;
    bool autoWrap = true;
    int foreground = -1;
    int background = -1;
    bool backgroundErase = true;
    int scrolled = 0;
    std::vector<std::string> unknown;
    std::string sequence;  // an escape sequence being received
    char32_t character = 0;
    int continuations = 0;
};

// UTF-8 of one character.
std::string Utf8(char32_t character);
// The length in bytes of a UTF-8 character, from its lead byte.
constexpr std::size_t Utf8Length(unsigned char lead) { return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

// The numbers of an SGR sequence's parameters, split at ';' or ':'; an empty parameter is 0.
std::vector<int> SgrCodes(const std::string& params);
// Applies one SGR code that sets or resets colours (ANSI 0-15, -1 the default); false for
// any other code.
bool ApplySgrColour(int code, int& foreground, int& background);
// Applies the colours of a whole SGR sequence as emulators write it back (their captures and
// dumps), 256-colour forms included, ignoring other attributes.
void ApplySgrColours(const std::string& params, int& foreground, int& background);
