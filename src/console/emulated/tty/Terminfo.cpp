#include "Terminfo.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A compiled terminfo entry starts with six little-endian 16-bit numbers: the magic number
// (0432 for the classic format, 01036 for the one with 32-bit numbers), the size of the names,
// the count of booleans, of numbers and of strings, and the size of the string table. The names
// follow, then the booleans, a byte each in a fixed order, the numbers from an even offset, the
// strings' offsets into the string table, and the table. The extended capabilities of ncurses
// come last, from an even offset: five 16-bit numbers (the counts of their booleans, numbers and
// strings, the count of offsets and the size of their table), the booleans, the numbers from an
// even offset, the offsets of the strings' values and then those of every extended
// capability's name, booleans first, and the table: the values, then the names.
constexpr int classicMagic = 0432;
constexpr int wideNumbersMagic = 01036;
constexpr std::size_t headerSize = 12;
constexpr std::size_t extendedHeaderSize = 10;
constexpr int backgroundEraseIndex = 28;  // "bce" in the order of the booleans
constexpr int coloursIndex = 13;          // "colors" in the order of the numbers
// Entries are a few kilobytes; ncurses makes none larger than this.
constexpr std::size_t mostEntryBytes = 32768;
// The parameter of Ss for a steady underline (DECSCUSR 4): the console's cursor, which does not
// blink either in the page.
constexpr char steadyUnderline = '4';
constexpr char ownCursorShape[] = "\x1b[0 q";  // DECSCUSR 0: the terminal's own

// The directories a terminfo entry is looked for in, in the order the terminfo library uses.
std::vector<std::string> SearchPath()
{
    const std::vector<std::string> system{"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
    std::vector<std::string> directories;
    if (const char* own = std::getenv("TERMINFO"); own != nullptr && *own != '\0')
        directories.emplace_back(own);
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        directories.push_back(std::string(home) + "/.terminfo");
    if (const char* list = std::getenv("TERMINFO_DIRS"); list != nullptr && *list != '\0') {
        // An empty element stands for the system's directories.
        const std::string dirs = list;
        for (std::size_t start = 0; start <= dirs.size();) {
            const std::size_t end = std::min(dirs.find(':', start), dirs.size());
            if (end > start)
                directories.push_back(dirs.substr(start, end - start));
            else
                directories.insert(directories.end(), system.begin(), system.end());
            start = end + 1;
        }
    }
    directories.insert(directories.end(), system.begin(), system.end());
    return directories;
}

// The bytes of an entry, every read checked against its end.
class CEntryBytes {
public:
    explicit CEntryBytes(std::string_view entry) : bytes(entry) {}

    bool Has(std::size_t at, std::size_t size) const { return at <= bytes.size() && size <= bytes.size() - at; }
    // A little-endian number of `size` bytes, 2 or 4; -1 where it is not there, absent or
    // cancelled.
    int Number(std::size_t at, std::size_t size = 2) const;
    unsigned char Byte(std::size_t at) const { return Has(at, 1) ? static_cast<unsigned char>(bytes[at]) : 0; }
    // The text from `at` in the table of `tableSize` bytes at `table`, up to its NUL.
    std::string_view Text(std::size_t table, std::size_t tableSize, std::size_t at) const;

private:
    std::string_view bytes;
};

int CEntryBytes::Number(std::size_t at, std::size_t size) const
{
    if (!Has(at, size))
        return -1;
    std::uint32_t value = 0;
    for (std::size_t i = size; i > 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i - 1]);
    const int number = size == 2 ? static_cast<std::int16_t>(value) : static_cast<std::int32_t>(value);
    return std::max(number, -1);
}

std::string_view CEntryBytes::Text(std::size_t table, std::size_t tableSize, std::size_t at) const
{
    if (at >= tableSize || !Has(table, tableSize))
        return {};
    const std::string_view text = bytes.substr(table + at, tableSize - at);
    return text.substr(0, text.find('\0'));
}

constexpr std::size_t Even(std::size_t at)
{
    return at + at % 2;
}

// Ss and Se, among the extended strings from `at` on.
void ReadExtendedStrings(const CEntryBytes& entry, std::size_t at, std::size_t numberSize, CTerminfoEntry& read)
{
    const int booleans = entry.Number(at);
    const int numbers = entry.Number(at + 2);
    const int strings = entry.Number(at + 4);
    const int offsets = entry.Number(at + 6);
    const int tableSize = entry.Number(at + 8);
    if (booleans < 0 || numbers < 0 || strings < 0 || tableSize < 0 || offsets < 2 * strings + booleans + numbers)
        return;
    const std::size_t values =
        Even(at + extendedHeaderSize + static_cast<std::size_t>(booleans)) + static_cast<std::size_t>(numbers) * numberSize;
    const std::size_t names = values + 2 * static_cast<std::size_t>(strings);
    const std::size_t table = values + 2 * static_cast<std::size_t>(offsets);
    const auto size = static_cast<std::size_t>(tableSize);
    // The names follow the last value in the table.
    std::size_t namesStart = 0;
    for (int i = 0; i < strings; ++i)
        if (const int value = entry.Number(values + 2 * static_cast<std::size_t>(i)); value >= 0)
            namesStart = std::max(namesStart, static_cast<std::size_t>(value) +
                                                  entry.Text(table, size, static_cast<std::size_t>(value)).size() + 1);
    for (int i = 0; i < strings; ++i) {
        const int name = entry.Number(names + 2 * static_cast<std::size_t>(booleans + numbers + i));
        const int value = entry.Number(values + 2 * static_cast<std::size_t>(i));
        if (name < 0 || value < 0)
            continue;
        const std::string_view capability = entry.Text(table, size, namesStart + static_cast<std::size_t>(name));
        const std::string_view text = entry.Text(table, size, static_cast<std::size_t>(value));
        if (capability == "Ss")
            read.cursorShape = text;
        else if (capability == "Se")
            read.cursorShapeReset = text;
    }
}

std::optional<CTerminfoEntry> ParseEntry(std::string_view bytes)
{
    const CEntryBytes entry(bytes);
    const int magic = entry.Number(0);
    if (!entry.Has(0, headerSize) || (magic != classicMagic && magic != wideNumbersMagic))
        return std::nullopt;
    const std::size_t numberSize = magic == wideNumbersMagic ? 4 : 2;
    const int namesSize = entry.Number(2);
    const int booleanCount = entry.Number(4);
    const int numberCount = entry.Number(6);
    const int stringCount = entry.Number(8);
    const int tableSize = entry.Number(10);
    if (namesSize < 0 || booleanCount < 0 || numberCount < 0 || stringCount < 0 || tableSize < 0)
        return std::nullopt;
    CTerminfoEntry read;
    const std::size_t booleans = headerSize + static_cast<std::size_t>(namesSize);
    read.backgroundErase = booleanCount > backgroundEraseIndex && entry.Byte(booleans + backgroundEraseIndex) == 1;
    const std::size_t numbers = Even(booleans + static_cast<std::size_t>(booleanCount));
    if (numberCount > coloursIndex)
        read.colours = entry.Number(numbers + coloursIndex * numberSize, numberSize);
    const std::size_t extended = Even(numbers + static_cast<std::size_t>(numberCount) * numberSize +
                                      2 * static_cast<std::size_t>(stringCount) + static_cast<std::size_t>(tableSize));
    ReadExtendedStrings(entry, extended, numberSize, read);
    return read;
}

// Only a regular file is read, and it is opened without waiting: a FIFO or a device in the
// place of an entry must not hold the game up.
std::optional<CTerminfoEntry> ReadEntry(const std::string& path)
{
    const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0)
        return std::nullopt;
    struct stat status {};
    std::string bytes;
    if (fstat(file, &status) == 0 && S_ISREG(status.st_mode)) {
        bytes.resize(std::min(static_cast<std::size_t>(status.st_size), mostEntryBytes));
        const ssize_t count = pread(file, bytes.data(), bytes.size(), 0);
        bytes.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
    }
    close(file);
    return ParseEntry(bytes);
}

// The capability with its one parameter, a digit, in the forms entries give Ss: text, %p1 and %d,
// and %% for a percent sign; empty where it holds anything else.
std::string WithParameter(std::string_view capability, char parameter)
{
    std::string text;
    bool pushed = false;
    for (std::size_t i = 0; i < capability.size(); ++i) {
        if (capability[i] != '%') {
            text += capability[i];
            continue;
        }
        const std::string_view operation = capability.substr(i + 1, 2);
        if (operation.substr(0, 1) == "%") {
            text += '%';
            i += 1;
        } else if (operation == "p1") {
            pushed = true;
            i += 2;
        } else if (operation.substr(0, 1) == "d" && pushed) {
            text += parameter;
            pushed = false;
            i += 1;
        } else {
            return {};
        }
    }
    return text;
}

}  // namespace

std::optional<CTerminfoEntry> ReadTerminfo(const char* terminalType)
{
    if (terminalType == nullptr || *terminalType == '\0' || std::strchr(terminalType, '/') != nullptr)
        return std::nullopt;
    // Entries are filed under their first letter, on some systems under its hexadecimal code.
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(terminalType[0]));
    for (const std::string& directory : SearchPath())
        for (const std::string& subdirectory : {std::string(1, terminalType[0]), std::string(hex)})
            if (auto entry = ReadEntry(directory + "/" + subdirectory + "/" + terminalType))
                return entry;
    return std::nullopt;
}

bool TerminalErasesInBackground(const char* terminalType)
{
    const std::optional<CTerminfoEntry> entry = ReadTerminfo(terminalType);
    return entry && entry->backgroundErase;
}

// A GNU screen started inside tmux does not erase in the background colour, and it marks what
// runs in it with STY.
bool ProcessTerminalErasesInBackground()
{
    const bool inTmux = std::getenv("TMUX") != nullptr && std::getenv("STY") == nullptr;
    return inTmux || TerminalErasesInBackground(std::getenv("TERM"));
}

CTerminalLooks TerminalLooks(const char* terminalType)
{
    CTerminalLooks looks;
    looks.fillingBlocks = terminalType != nullptr && std::strncmp(terminalType, "linux", 5) == 0;
    const std::optional<CTerminfoEntry> entry = ReadTerminfo(terminalType);
    looks.brightBackgrounds = entry && entry->colours >= 16;
    if (!entry)
        return looks;
    looks.underlineCursor = WithParameter(entry->cursorShape, steadyUnderline);
    if (!looks.underlineCursor.empty()) {
        looks.ownCursor = WithParameter(entry->cursorShapeReset, '0');
        if (looks.ownCursor.empty())
            looks.ownCursor = ownCursorShape;
    }
    return looks;
}
