#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The one model of a screen that the tests judge: cells, each a character with its ANSI colours.
// Bytes fed to it act as they do on a VT100-style terminal (UTF-8 text, CR, LF, BS, cursor
// positioning and moves, SGR colours and reverse video, erasing in the current background,
// auto-wrap on and off, the cursor's shape); it records anything else as unknown. A screen read
// back from a real terminal is built from that source's own form: a tmux capture, xterm's print,
// GNU screen's hardcopy, or cell by cell, as a Windows console gives its cells (ConsoleCell turns
// one into a cell).
class CVtScreen {
public:
    struct CCell {
        char32_t character = U' ';
        int foreground = -1;  // ANSI colour 0-15; -1 is the terminal's default
        int background = -1;
        bool written = false;  // false: the cell still shows what it showed before the bytes came
        // False where the source does not tell the cell's colours: xterm prints a cell that was
        // only erased without them, a hardcopy has none, a capture leaves out a row's end.
        bool coloured = true;

        bool operator==(const CCell&) const = default;
        // Whether the cell shows one colour all over, as a person sees it: a space shows its
        // background's, the full block its foreground's (Fill), so that a space in one colour as
        // a background and the full block in it as a foreground look the same.
        bool Fills() const { return character == U' ' || character == U'\u2588'; }
        int Fill() const { return character == U' ' ? background : foreground; }
    };

    CVtScreen(int columns, int rows, char32_t prior = U' ');
    // The resized screen keeps what fits; new cells are blank.
    CVtScreen(const CVtScreen& from, int columns, int rows);
    // A screen read back row by row: the cells a row leaves out are blanks of unknown colours.
    CVtScreen(int columns, int rows, const std::vector<std::vector<CCell>>& shown);

    // tmux's `capture-pane -p -e -N` gives a line per row and the colours as SGR sequences that
    // hold until the next one, as on a terminal.
    static CVtScreen FromTmuxCapture(std::string_view capture, int columns, int rows);
    // xterm's print(colorAttrs) gives a line per row ending in CR LF, "ESC # 5" before a row with
    // content, and every styled cell right after its own full SGR. A cell with no SGR right
    // before it is plain, whatever came before; a plain blank may be one that was only erased,
    // whose colours xterm does not print.
    static CVtScreen FromXtermPrint(std::string_view print, int columns, int rows);
    // GNU screen's hardcopy gives a line per row, each character's low byte and no colours.
    static CVtScreen FromHardcopy(std::string_view hardcopy, int columns, int rows);
    // A browser's xterm.js terminal, as the web page's test driver reads its buffer, gives a line
    // per row and each cell as "code:fg:bg", separated by spaces: the character's code point in
    // hex and its colours (-1 the default, -2 one given as RGB).
    static CVtScreen FromBrowserCells(std::string_view cells, int columns, int rows);

    void Feed(std::string_view bytes);
    // Off: erased and scrolled-in cells take the default colours, not the background in force,
    // as in terminals without background colour erase (GNU screen).
    void SetBackgroundErase(bool on) { backgroundErase = on; }

    int Columns() const { return columns; }
    int Rows() const { return rows; }
    int CursorX() const { return cursorX; }
    int CursorY() const { return cursorY; }
    bool AutoWrap() const { return autoWrap; }
    // The cursor's shape as the last DECSCUSR ("CSI n SP q") set it: 4 a steady underline, 2 a
    // steady block; 0 where none came, the terminal's own.
    int CursorShape() const { return cursorShape; }
    // Outside the screen, At gives a blank of unknown colours.
    const CCell& At(int x, int y) const;
    // Row and Text give the characters as UTF-8.
    std::string Row(int y) const;
    std::string Text(int x, int y, int length) const;
    // Picture gives the screen's text, a line per row, for a failure message.
    std::string Picture() const;
    // Unknown holds each sequence received that this screen does not know.
    const std::vector<std::string>& Unknown() const { return unknown; }
    // Scrolled counts the lines scrolled off the top.
    int Scrolled() const { return scrolled; }

    bool operator==(const CVtScreen&) const = default;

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
    bool reverse = false;  // reverse video: written cells show the colours swapped
    bool backgroundErase = true;
    int cursorShape = 0;
    int scrolled = 0;
    std::vector<std::string> unknown;
    std::string sequence;  // an escape sequence being received
    char32_t character = 0;
    int continuations = 0;
};

// A cell shown looks like the cell drawn when both show one colour all over, the same where the
// shown screen tells it, or when both have the same character and, where the shown screen tells
// them, the same colours.
bool Looks(const CVtScreen::CCell& shown, const CVtScreen::CCell& drawn);

// AnsiColour maps the low or high four bits of a Windows console attribute to the terminal's
// ANSI colour: the console's bits are blue 1, green 2, red 4, ANSI's the other way round.
int AnsiColour(int attributeColour);
// ConsoleCell gives the cell a terminal shows for a Windows console cell: a code page 437 byte
// in an attribute.
CVtScreen::CCell ConsoleCell(unsigned char glyph, std::uint16_t attribute);

// Utf8 encodes one character; Utf32 decodes a UTF-8 string.
std::string Utf8(char32_t character);
std::u32string Utf32(std::string_view utf8);
// Utf8Length tells the length in bytes of a UTF-8 character from its lead byte.
constexpr std::size_t Utf8Length(unsigned char lead)
{
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// SgrCodes splits an SGR sequence's parameters at ';' or ':'; an empty parameter is 0.
std::vector<int> SgrCodes(const std::string& params);
// Applies one SGR code that sets or resets colours (ANSI 0-15, -1 the default); false for
// any other code.
bool ApplySgrColour(int code, int& foreground, int& background);
// Applies the colours of a whole SGR sequence as emulators write it back (their captures and
// dumps), 256-colour forms included, and reverse video (7, 27) where `reverse` is given, ignoring
// other attributes.
void ApplySgrColours(const std::string& params, int& foreground, int& background, bool* reverse = nullptr);
// The cell a character written in these colours shows: in reverse video, with them swapped.
CVtScreen::CCell WrittenCell(char32_t character, int foreground, int background, bool reverse);
