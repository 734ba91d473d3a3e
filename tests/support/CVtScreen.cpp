/*
 * Turns a terminal's output bytes into a grid of cells that can be compared with what was drawn.
 * Feed sorts the bytes into printable characters, control characters and escape sequences;
 * characters go through Print, sequences through Control and, for colours, Sgr, and whatever is
 * not recognised lands in the unknown list. The cells lie in one row-major vector, and the cursor,
 * the colours in force, the pending wrap and any half-received character or sequence are members,
 * so later bytes act on the state that earlier ones left. The free functions convert UTF-8,
 * colours and console cells, and also serve screens built from other sources.
 */
#include "CVtScreen.h"

#include "console/emulated/Cp437.h"

#include <algorithm>
#include <cstdlib>

std::string Utf8(char32_t c)
{
    // The lead byte carries the length and the top bits, each following byte six more bits under
    // 0x80. U+2588 takes the three-byte form: 0xE0 | 2, 0x80 | 0x16 and 0x80 | 0x08, that is E2 96
    // 88.
    std::string bytes;
    if (c < 0x80) {
        bytes += static_cast<char>(c);
    } else if (c < 0x800) {
        bytes += static_cast<char>(0xC0 | c >> 6);
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        bytes += static_cast<char>(0xE0 | c >> 12);
        bytes += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        bytes += static_cast<char>(0xF0 | c >> 18);
        bytes += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        bytes += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    }
    return bytes;
}

std::u32string Utf32(std::string_view utf8)
{
    std::u32string characters;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = Utf8Length(lead);
        // Masks the length marker off the lead byte, leaving its share of the character's bits. A
        // character cut off by the end of the string is made from the bytes that are there, so
        // non-empty input gives at least one character, which callers taking front() need.
        char32_t c = lead & (length == 1 ? 0x7F : length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k)
            c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        characters += c;
        i += length;
    }
    return characters;
}

bool Looks(const CVtScreen::CCell& shown, const CVtScreen::CCell& drawn)
{
    // A cell that fills can only match another that fills: a space on background 4 equals a full
    // block in foreground 4, since Fill gives 4 for both. Only shown.coloured is consulted, so the
    // order of the arguments matters.
    if (shown.Fills() || drawn.Fills())
        return shown.Fills() && drawn.Fills() && (!shown.coloured || shown.Fill() == drawn.Fill());
    return shown.character == drawn.character &&
           (!shown.coloured || (shown.foreground == drawn.foreground && shown.background == drawn.background));
}

CVtScreen::CCell WrittenCell(char32_t character, int foreground, int background, bool reverse)
{
    return reverse ? CVtScreen::CCell{character, background, foreground, true}
                   : CVtScreen::CCell{character, foreground, background, true};
}

int AnsiColour(int attributeColour)
{
    // Swaps the red and blue bits and carries the brightness bit over unchanged: 12 (bright red)
    // gives ansi[4] = 1, then 1 | 8 = 9.
    static constexpr int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return ansi[attributeColour & 7] | (attributeColour & 8);
}

CVtScreen::CCell ConsoleCell(unsigned char glyph, std::uint16_t attribute)
{
    // The low four bits are the foreground and the next four the background: attribute 0x1E gives
    // foreground 11 (6 becomes 3, plus 8) and background 4. Higher attribute bits are dropped.
    return {Cp437ToUnicode(glyph), AnsiColour(attribute & 0x0F), AnsiColour(attribute >> 4 & 0x0F), true};
}

CVtScreen::CVtScreen(int width, int height, char32_t prior)
    : columns(width), rows(height), cells(static_cast<std::size_t>(width * height), CCell{prior, -1, -1, false})
{
}

CVtScreen::CVtScreen(const CVtScreen& from, int width, int height) : CVtScreen(width, height)
{
    for (int y = 0; y < std::min(rows, from.rows); ++y)
        for (int x = 0; x < std::min(columns, from.columns); ++x)
            Cell(x, y) = from.At(x, y);
    // The cursor is clamped into the new size, because Print writes at it without a bounds check:
    // column 79 becomes 39 on a screen 40 wide.
    cursorX = std::min(from.cursorX, columns - 1);
    cursorY = std::min(from.cursorY, rows - 1);
    autoWrap = from.autoWrap;
    foreground = from.foreground;
    background = from.background;
}

CVtScreen::CVtScreen(int width, int height, const std::vector<std::vector<CCell>>& shown) : CVtScreen(width, height)
{
    // Cells start out as coloured, so the mark is taken off all of them before the given rows are
    // laid over. Rows and cells beyond the screen's size are dropped, among them the empty last
    // row that a closing newline produces.
    for (CCell& cell : cells)
        cell.coloured = false;
    for (int y = 0; y < std::min(rows, static_cast<int>(shown.size())); ++y) {
        const auto& row = shown[static_cast<std::size_t>(y)];
        for (int x = 0; x < std::min(columns, static_cast<int>(row.size())); ++x)
            Cell(x, y) = row[static_cast<std::size_t>(x)];
    }
}

const CVtScreen::CCell& CVtScreen::At(int x, int y) const
{
    // Static, because At returns a reference that has to outlive the call.
    static const CCell outside{U' ', -1, -1, false, false};
    if (x < 0 || x >= columns || y < 0 || y >= rows)
        return outside;
    return cells[static_cast<std::size_t>(y * columns + x)];
}

std::string CVtScreen::Row(int y) const
{
    return Text(0, y, columns);
}

std::string CVtScreen::Picture() const
{
    std::string picture;
    for (int y = 0; y < rows; ++y)
        picture += Row(y) + "\n";
    return picture;
}

std::string CVtScreen::Text(int x, int y, int length) const
{
    std::string text;
    for (int i = x; i < x + length && i < columns; ++i)
        text += Utf8(At(i, y).character);
    return text;
}

void CVtScreen::Feed(std::string_view bytes)
{
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        // An open sequence takes the byte first, then an unfinished character, and only then is it
        // read afresh. Both live in members, so either may be split between two calls of Feed.
        if (!sequence.empty()) {
            sequence += static_cast<char>(b);
            if (sequence[1] != '[') {
                // ESC, its intermediate bytes (ESC ( B, a character set, has one) and its final.
                if (b < 0x20 || b > 0x2F) {
                    unknown.push_back(sequence);
                    sequence.clear();
                }
            } else if (sequence.size() > 2 && b >= 0x40 && b <= 0x7E) {
                // Control gets what stands between the introducer and the final byte: "ESC [ ? 25
                // l" has six bytes, so substr(3, 2) gives "25". The size test above keeps '['
                // itself, which lies in the range of final bytes, from ending the sequence.
                const bool privateMode = sequence[2] == '?';
                Control(static_cast<char>(b), sequence.substr(privateMode ? 3 : 2, sequence.size() - (privateMode ? 4 : 3)),
                        privateMode);
                sequence.clear();
            }
            continue;
        }
        if (continuations > 0) {
            // Each continuation byte adds six bits: E2 96 88 goes from 0x2 to 0x96 to 0x2588, and
            // is printed when the count reaches 0.
            character = character << 6 | (b & 0x3F);
            if (--continuations == 0)
                Print(character);
            continue;
        }
        switch (b) {
        case 0x1B:
            sequence.assign(1, static_cast<char>(0x1B));
            break;
        case '\r':
            // Clearing the pending wrap keeps a full row followed by CR LF from moving down two
            // rows.
            cursorX = 0;
            pendingWrap = false;
            break;
        case '\n':
            LineFeed();
            break;
        case '\b':
            cursorX = std::max(cursorX - 1, 0);
            pendingWrap = false;
            break;
        default:
            if (b < 0x20 || b == 0x7F) {
                unknown.push_back(std::string(1, static_cast<char>(b)));
            } else if (b < 0x80) {
                Print(b);
            } else if ((b & 0xE0) == 0xC0) {
                character = b & 0x1F;
                continuations = 1;
            } else if ((b & 0xF0) == 0xE0) {
                character = b & 0x0F;
                continuations = 2;
            } else {
                character = b & 0x07;
                continuations = 3;
            }
        }
    }
}

void CVtScreen::Print(char32_t c)
{
    // A character in the last column leaves the cursor there, and the wrap waits for the next
    // character. LineFeed keeps the column, so it is set to 0 here.
    if (pendingWrap) {
        cursorX = 0;
        LineFeed();
    }
    Cell(cursorX, cursorY) = WrittenCell(c, foreground, background, reverse);
    // With auto-wrap off the cursor stays in the last column, and each further character
    // overwrites the one there.
    if (cursorX + 1 < columns)
        ++cursorX;
    else if (autoWrap)
        pendingWrap = true;
}

void CVtScreen::LineFeed()
{
    pendingWrap = false;
    if (cursorY + 1 < rows) {
        ++cursorY;
        return;
    }
    // On the bottom row the screen scrolls instead: every row moves up by one, the top one is
    // lost, and the last is blanked. On a screen of one row the copy moves nothing.
    std::copy(cells.begin() + columns, cells.end(), cells.begin());
    std::fill(cells.end() - columns, cells.end(), CCell{U' ', -1, backgroundErase ? background : -1, true});
    ++scrolled;
}

void CVtScreen::Erase(int x, int y, int count)
{
    // Stops at the right edge, since in the row-major vector a larger count would run on into the
    // next row. The cursor does not move.
    for (int i = 0; i < count && x + i < columns; ++i)
        Cell(x + i, y) = CCell{U' ', -1, backgroundErase ? background : -1, true};
}

void CVtScreen::Control(char final, const std::string& params, bool privateMode)
{
    std::vector<int> numbers;
    std::size_t start = 0;
    // The <= lets an empty parameter at the end count too: "" gives {0} and "5;" gives {5, 0}.
    while (start <= params.size()) {
        const std::size_t end = std::min(params.find(';', start), params.size());
        numbers.push_back(end > start ? std::atoi(params.substr(start, end - start).c_str()) : 0);
        start = end + 1;
    }
    // A missing or zero parameter counts as 1, the default of the moves and of 'X'.
    auto count = [&](std::size_t i) { return i < numbers.size() && numbers[i] > 0 ? numbers[i] : 1; };
    // Mode 7 switches auto-wrap; mode 25 is accepted without effect. Returning here leaves a
    // pending wrap in place.
    if (privateMode) {
        if ((final == 'l' || final == 'h') && params == "7")
            autoWrap = final == 'h';
        else if (!((final == 'l' || final == 'h') && params == "25"))
            Report("\x1b[?", params, final);
        return;
    }
    pendingWrap = false;
    switch (final) {
    case 'H':
        // Positions count from 1 and cells from 0: "5;10" puts the cursor at row 4, column 9. As
        // count gives at least 1, only the far edges need a limit.
        cursorY = std::min(count(0), rows) - 1;
        cursorX = std::min(count(1), columns) - 1;
        break;
    case 'A':
        cursorY = std::max(cursorY - count(0), 0);
        break;
    case 'B':
        cursorY = std::min(cursorY + count(0), rows - 1);
        break;
    case 'C':
        cursorX = std::min(cursorX + count(0), columns - 1);
        break;
    case 'D':
        cursorX = std::max(cursorX - count(0), 0);
        break;
    case 'X':
        Erase(cursorX, cursorY, count(0));
        break;
    case 'K':
        if (params.empty() || params == "0")
            Erase(cursorX, cursorY, columns - cursorX);
        else
            Report("\x1b[", params, final);
        break;
    case 'J':
        if (params == "2")
            for (int y = 0; y < rows; ++y)
                Erase(0, y, columns);
        else
            Report("\x1b[", params, final);
        break;
    case 'm':
        Sgr(params);
        break;
    // The space lies below the range of final bytes, so it arrives as the last character of
    // params: "4 " gives shape 4, as atoi stops at the space.
    case 'q':
        // DECSCUSR, whose parameter comes before an intermediate space.
        if (!params.empty() && params.back() == ' ')
            cursorShape = std::atoi(params.c_str());
        else
            Report("\x1b[", params, final);
        break;
    case 'n':
        // A request for the cursor's position: answered by whoever drives the screen, if anyone;
        // the screen does not change.
        if (params != "6")
            Report("\x1b[", params, final);
        break;
    default:
        Report("\x1b[", params, final);
    }
}

void CVtScreen::Report(const char* introducer, const std::string& params, char final)
{
    std::string entry = introducer;
    entry += params;
    entry += final;
    unknown.push_back(entry);
}

void CVtScreen::Sgr(const std::string& params)
{
    for (const int code : SgrCodes(params)) {
        // Code 0 resets the reverse video here and the colours in ApplySgrColour, while 7 and 27
        // are kept from that function because it would refuse them.
        if (code == 7 || code == 27 || code == 0)
            reverse = code == 7;
        // An unknown code reports the whole sequence, yet the codes after it still apply: "1;31"
        // is recorded and also sets foreground 1.
        if (code != 7 && code != 27 && !ApplySgrColour(code, foreground, background))
            Report("\x1b[", params, 'm');
    }
}

std::vector<int> SgrCodes(const std::string& params)
{
    std::vector<int> codes;
    std::size_t start = 0;
    // An empty string gives {0}, so a bare "CSI m" acts as a full reset.
    while (start <= params.size()) {
        const std::size_t end = std::min(params.find_first_of(";:", start), params.size());
        codes.push_back(end > start ? std::atoi(params.substr(start, end - start).c_str()) : 0);
        start = end + 1;
    }
    return codes;
}

bool ApplySgrColour(int code, int& foreground, int& background)
{
    if (code == 0) {
        foreground = background = -1;
    } else if (code >= 30 && code <= 37) {
        foreground = code - 30;
    } else if (code >= 90 && code <= 97) {
        // The bright codes land on 8 to 15: 94 gives 12.
        foreground = code - 90 + 8;
    } else if (code >= 40 && code <= 47) {
        background = code - 40;
    } else if (code >= 100 && code <= 107) {
        background = code - 100 + 8;
    } else if (code == 39) {
        foreground = -1;
    } else if (code == 49) {
        background = -1;
    } else {
        return false;
    }
    return true;
}

void ApplySgrColours(const std::string& params, int& foreground, int& background, bool* reverse)
{
    const std::vector<int> codes = SgrCodes(params);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        // The three codes are taken as one, and only if all are present. Otherwise the colour's
        // number would be applied as a code of its own: the 31 in "38;5;31" would set foreground
        // 1.
        if ((codes[i] == 38 || codes[i] == 48) && i + 2 < codes.size() && codes[i + 1] == 5) {
            (codes[i] == 38 ? foreground : background) = codes[i + 2];  // one of 256 colours
            i += 2;
        } else {
            ApplySgrColour(codes[i], foreground, background);
        }
        if (reverse != nullptr && (codes[i] == 7 || codes[i] == 27 || codes[i] == 0))
            *reverse = codes[i] == 7;
    }
}
