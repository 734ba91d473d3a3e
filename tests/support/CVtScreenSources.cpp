// Builds the screens read back from real terminals, each from its own form.
#include "CVtScreen.h"

#include <algorithm>
#include <charconv>

namespace {

using CRows = std::vector<std::vector<CVtScreen::CCell>>;

// Finds the final byte of the CSI sequence that starts at `at`; npos where it is cut off.
std::size_t SequenceEnd(std::string_view text, std::size_t at)
{
    // Starts after ESC and '[', as '[' would itself pass for a final byte. The caller has already
    // checked that both are there.
    for (std::size_t i = at + 2; i < text.size(); ++i)
        if (text[i] >= 0x40 && text[i] <= 0x7E)
            return i;
    return std::string_view::npos;
}

}  // namespace

CVtScreen CVtScreen::FromTmuxCapture(std::string_view capture, int columns, int rows)
{
    // Begins with one empty row, so that back() has a row to add to before the first newline.
    CRows shown(1);
    int foreground = -1;
    int background = -1;
    bool reverse = false;
    for (std::size_t i = 0; i < capture.size();) {
        const auto byte = static_cast<unsigned char>(capture[i]);
        if (byte == 0x1B && i + 1 < capture.size() && capture[i + 1] == '[') {
            const std::size_t end = SequenceEnd(capture, i);
            // A sequence cut off by the end of the capture ends the reading; the cells gathered so
            // far are kept.
            if (end == std::string_view::npos)
                break;
            // Sequences with another final byte are skipped and leave no cell.
            if (capture[end] == 'm')
                ApplySgrColours(std::string(capture.substr(i + 2, end - i - 2)), foreground, background, &reverse);
            i = end + 1;
        } else if (byte == '\n') {
            shown.emplace_back();
            ++i;
        } else {
            const std::size_t length = Utf8Length(byte);
            // The substring holds at least the lead byte, so Utf32 gives a character for front()
            // even where the capture breaks off inside one.
            shown.back().push_back(WrittenCell(Utf32(capture.substr(i, length)).front(), foreground, background, reverse));
            i += length;
        }
    }
    return CVtScreen(columns, rows, shown);
}

CVtScreen CVtScreen::FromXtermPrint(std::string_view print, int columns, int rows)
{
    CRows shown(1);
    int foreground = -1;
    int background = -1;
    bool reverse = false;
    bool styled = false;
    for (std::size_t i = 0; i < print.size();) {
        const auto byte = static_cast<unsigned char>(print[i]);
        // This form has no '[' and its '5' is no final byte of a CSI sequence, so it is skipped by
        // its fixed three bytes. Read as text, it would add cells and shift the row.
        if (byte == 0x1B && print.substr(i, 3) == "\x1b#5") {
            i += 3;
        } else if (byte == 0x1B && i + 1 < print.size() && print[i + 1] == '[') {
            const std::size_t end = SequenceEnd(print, i);
            if (end == std::string_view::npos)
                break;
            ApplySgrColours(std::string(print.substr(i + 2, end - i - 2)), foreground, background, &reverse);
            styled = true;
            i = end + 1;
        } else if (byte == '\r') {
            ++i;
        } else if (byte == '\n') {
            shown.emplace_back();
            ++i;
        } else {
            const std::size_t length = Utf8Length(byte);
            const char32_t character = Utf32(print.substr(i, length)).front();
            CCell cell = WrittenCell(character, foreground, background, reverse);
            // A plain 'A' is known to have the default colours, but a plain space is not, so Looks
            // will not compare the space's colours.
            cell.coloured = styled || character != U' ';
            shown.back().push_back(cell);
            // The style is dropped after each cell, so the next one starts from the defaults
            // unless an SGR precedes it.
            foreground = background = -1;
            reverse = false;
            styled = false;
            i += length;
        }
    }
    return CVtScreen(columns, rows, shown);
}

CVtScreen CVtScreen::FromHardcopy(std::string_view hardcopy, int columns, int rows)
{
    CRows shown(1);
    for (const char byte : hardcopy) {
        if (byte == '\n')
            shown.emplace_back();
        else
            shown.back().push_back(CCell{static_cast<unsigned char>(byte), -1, -1, true, false});
    }
    return CVtScreen(columns, rows, shown);
}

CVtScreen CVtScreen::FromBrowserCells(std::string_view cells, int columns, int rows)
{
    CRows shown(1);
    for (std::size_t at = 0; at < cells.size();) {
        // A cell ends at a space, a newline or the end of the text. With neither separator left,
        // end is the size, and at = end + 1 finishes the loop.
        const std::size_t end = std::min(cells.find_first_of(" \n", at), cells.size());
        const std::string_view cell = cells.substr(at, end - at);
        const std::size_t colon = cell.find(':');
        // Without a first colon, colon + 1 wraps round to 0 and this search finds nothing either,
        // so testing secondColon covers both.
        const std::size_t secondColon = cell.find(':', colon + 1);
        // A cell that cannot be read keeps its place as a blank of unknown colours.
        unsigned long code = 0;
        // "2588:4:-1" gives a full block in foreground 4 on the default background. The character
        // is set only once all three numbers have been read, so a cell that fails part way stays a
        // space.
        CCell read{U' ', -1, -1, true};
        if (secondColon != std::string_view::npos &&
            std::from_chars(cell.data(), cell.data() + colon, code, 16).ec == std::errc() &&
            std::from_chars(cell.data() + colon + 1, cell.data() + secondColon, read.foreground).ec == std::errc() &&
            std::from_chars(cell.data() + secondColon + 1, cell.data() + cell.size(), read.background).ec == std::errc())
            read.character = static_cast<char32_t>(code);
        else
            read.coloured = false;
        // Empty pieces, as between two newlines, add no cell, while the newline still starts a
        // row.
        if (!cell.empty())
            shown.back().push_back(read);
        if (end < cells.size() && cells[end] == '\n')
            shown.emplace_back();
        at = end + 1;
    }
    return CVtScreen(columns, rows, shown);
}
