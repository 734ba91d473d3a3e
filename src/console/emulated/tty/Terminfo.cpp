#include "Terminfo.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A compiled terminfo entry starts with six little-endian 16-bit numbers: the magic number
// (0432 for the classic format, 01036 for the one with 32-bit numbers), the size of the names,
// the count of booleans, and three sizes that do not matter here. The booleans, a byte each in
// a fixed order, follow the names.
constexpr int classicMagic = 0432;
constexpr int wideNumbersMagic = 01036;
constexpr int headerSize = 12;
constexpr int backgroundEraseIndex = 28;  // "bce" in the order of the booleans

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

// 1 or 0 for the bce of the entry open on `file`, -1 where it is no terminfo entry.
int BackgroundEraseOf(int file)
{
    struct stat status {};
    unsigned char header[headerSize];
    if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode) || pread(file, header, headerSize, 0) != headerSize)
        return -1;
    auto number = [&header](int index) { return header[2 * index] | header[2 * index + 1] << 8; };
    if (number(0) != classicMagic && number(0) != wideNumbersMagic)
        return -1;
    const int namesSize = number(1);
    const int booleanCount = number(2);
    if (booleanCount <= backgroundEraseIndex)
        return 0;
    char value = 0;
    if (pread(file, &value, 1, headerSize + namesSize + backgroundEraseIndex) != 1)
        return -1;
    return value == 1 ? 1 : 0;
}

// Only a regular file is read, and it is opened without waiting: a FIFO or a device in the
// place of an entry must not hold the game up.
int ReadBackgroundErase(const std::string& path)
{
    const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0)
        return -1;
    const int backgroundErase = BackgroundEraseOf(file);
    close(file);
    return backgroundErase;
}

}  // namespace

bool TerminalErasesInBackground(const char* terminalType)
{
    if (terminalType == nullptr || *terminalType == '\0' || std::strchr(terminalType, '/') != nullptr)
        return false;
    // Entries are filed under their first letter, on some systems under its hexadecimal code.
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(terminalType[0]));
    for (const std::string& directory : SearchPath())
        for (const std::string& subdirectory : {std::string(1, terminalType[0]), std::string(hex)}) {
            const int backgroundErase = ReadBackgroundErase(directory + "/" + subdirectory + "/" + terminalType);
            if (backgroundErase >= 0)
                return backgroundErase == 1;
        }
    return false;
}

// A GNU screen started inside tmux does not erase in the background colour, and it marks what
// runs in it with STY.
bool ProcessTerminalErasesInBackground()
{
    const bool inTmux = std::getenv("TMUX") != nullptr && std::getenv("STY") == nullptr;
    return inTmux || TerminalErasesInBackground(std::getenv("TERM"));
}
