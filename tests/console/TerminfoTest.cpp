// The terminfo lookup: terminals that erase cells in the background colour in force (xterm) and
// those that erase them in their default colours (GNU screen, TERM=screen); those with bright
// backgrounds (16 colours or more) and those with 8; those that tell how to shape the cursor
// (Ss, Se) and those that do not; the Linux console.
#include "console/emulated/tty/Terminfo.h"
#include "CScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

constexpr int classicMagic = 0432;
constexpr int wideNumbersMagic = 01036;

// A directory of compiled terminfo entries made for the test, in TERMINFO while it lives.
class CTerminfoDirectory {
public:
    CTerminfoDirectory() { setenv("TERMINFO", directory.Path().c_str(), 1); }
    ~CTerminfoDirectory() { unsetenv("TERMINFO"); }

    // An entry with `booleanCount` booleans, bce (the 29th) set as given; the 14 numbers up to
    // colors where it is given (0 or more), 2 bytes each in the classic format, 4 in the wide
    // one; no standard strings; and the extended strings given, as name and value.
    void Add(const std::string& subdirectory, const std::string& name, int magic, int booleanCount, bool backgroundErase,
             int colours = -1, const std::vector<std::pair<std::string, std::string>>& extended = {})
    {
        const std::string names = name + "|made for a test";
        const int numberCount = colours >= 0 ? 14 : 0;
        const std::size_t numberSize = magic == wideNumbersMagic ? 4 : 2;
        std::string bytes;
        for (const int number : {magic, static_cast<int>(names.size() + 1), booleanCount, numberCount, 0, 0})
            AddNumber(bytes, number, 2);
        bytes += names + '\0';
        std::string booleans(static_cast<std::size_t>(booleanCount), '\0');
        booleans[1] = 1;  // am, so that not every boolean is off
        if (booleanCount > 28)
            booleans[28] = backgroundErase ? 1 : 0;
        bytes += booleans;
        if (bytes.size() % 2 != 0)
            bytes += '\0';
        for (int number = 0; number < numberCount; ++number)
            AddNumber(bytes, number == 13 ? colours : number == 0 ? 80 : -1, numberSize);
        if (!extended.empty()) {
            // The values, then the names, each with its NUL, in one table.
            std::string values;
            std::string extendedNames;
            std::vector<int> offsets;
            for (const auto& [capability, value] : extended) {
                offsets.push_back(static_cast<int>(values.size()));
                values += value + '\0';
            }
            for (const auto& [capability, value] : extended) {
                offsets.push_back(static_cast<int>(extendedNames.size()));
                extendedNames += capability + '\0';
            }
            const auto count = static_cast<int>(extended.size());
            for (const int number : {0, 0, count, 2 * count, static_cast<int>(values.size() + extendedNames.size())})
                AddNumber(bytes, number, 2);
            for (const int offset : offsets)
                AddNumber(bytes, offset, 2);
            bytes += values + extendedNames;
        }
        std::ofstream(Place(subdirectory, name), std::ios::binary) << bytes;
    }

    // The path of an entry, its subdirectory made.
    std::string Place(const std::string& subdirectory, const std::string& name)
    {
        std::filesystem::create_directories(directory.Path() + "/" + subdirectory);
        return directory.Path() + "/" + subdirectory + "/" + name;
    }

private:
    static void AddNumber(std::string& bytes, int number, std::size_t size)
    {
        for (std::size_t i = 0; i < size; ++i)
            bytes += static_cast<char>(static_cast<unsigned>(number) >> (8 * i) & 0xFF);
    }

    CScratchDirectory directory{"terminfo"};
};

TEST(TerminfoTest, ReadsBackgroundEraseFromTheEntry)
{
    CTerminfoDirectory terminfo;
    terminfo.Add("t", "t-bce", classicMagic, 38, true);
    terminfo.Add("t", "t-plain", classicMagic, 38, false);
    terminfo.Add("t", "t-wide", wideNumbersMagic, 38, true);
    terminfo.Add("t", "t-short", classicMagic, 20, true);  // too few booleans to have bce
    terminfo.Add("74", "t-hex", classicMagic, 38, true);   // filed under the letter's code
    terminfo.Add("t", "t-junk", 0x1234, 38, true);
    EXPECT_TRUE(TerminalErasesInBackground("t-bce"));
    EXPECT_FALSE(TerminalErasesInBackground("t-plain"));
    EXPECT_TRUE(TerminalErasesInBackground("t-wide"));
    EXPECT_FALSE(TerminalErasesInBackground("t-short"));
    EXPECT_TRUE(TerminalErasesInBackground("t-hex"));
    EXPECT_FALSE(TerminalErasesInBackground("t-junk"));
}

TEST(TerminfoTest, NoEntryMeansNoBackgroundErase)
{
    CTerminfoDirectory terminfo;
    terminfo.Add("t", "t-bce", classicMagic, 38, true);
    EXPECT_FALSE(TerminalErasesInBackground("t-missing"));
    EXPECT_FALSE(TerminalErasesInBackground(""));
    EXPECT_FALSE(TerminalErasesInBackground(nullptr));
    EXPECT_FALSE(TerminalErasesInBackground("../t/t-bce"));  // a path is no terminal type
}

// What stands in an entry's place without being a file is passed over without waiting on it
// (a FIFO would block the open until a writer came), and the search goes on to the system's
// entries.
TEST(TerminfoTest, WhatIsNoFileIsPassedOver)
{
    CTerminfoDirectory terminfo;
    ASSERT_EQ(mkfifo(terminfo.Place("x", "xterm").c_str(), 0600), 0);
    std::filesystem::create_directory(terminfo.Place("x", "xterm-256color"));
    EXPECT_TRUE(TerminalErasesInBackground("xterm"));
    EXPECT_TRUE(TerminalErasesInBackground("xterm-256color"));
}

// The system's own entries for the terminals the game is played in.
TEST(TerminfoTest, KnowsTheCommonTerminals)
{
    unsetenv("TERMINFO");
    unsetenv("TERMINFO_DIRS");
    for (const char* type : {"xterm", "xterm-256color", "linux", "screen-bce"})
        EXPECT_TRUE(TerminalErasesInBackground(type)) << type;
    for (const char* type : {"screen", "screen-256color", "tmux-256color", "vt100"})
        EXPECT_FALSE(TerminalErasesInBackground(type)) << type;
}

// The colours, and the cursor's shapes where Ss has the form entries give it: text, %p1 and %d.
TEST(TerminfoTest, ReadsTheColoursAndTheCursorsShapes)
{
    CTerminfoDirectory terminfo;
    const std::pair<std::string, std::string> ss{"Ss", "\x1b[%p1%d q"};
    const std::pair<std::string, std::string> se{"Se", "\x1b[2 q"};
    const std::pair<std::string, std::string> other{"XT", ""};
    terminfo.Add("t", "t-16", classicMagic, 38, true, 16, {other, ss, se});
    terminfo.Add("t", "t-8", classicMagic, 38, true, 8, {ss});
    terminfo.Add("t", "t-256", wideNumbersMagic, 38, true, 256, {se, ss});
    terminfo.Add("t", "t-none", classicMagic, 38, true);
    terminfo.Add("t", "t-odd", classicMagic, 37, false, 16, {{"Ss", "\x1b[%p1%{1}%+%d q"}, se});
    terminfo.Add("t", "t-percent", classicMagic, 38, true, 8, {{"Ss", "\x1b[%p1%d%% q"}, {"Se", "\x1b[0%% q"}});

    const std::optional<CTerminfoEntry> sixteen = ReadTerminfo("t-16");
    ASSERT_TRUE(sixteen);
    EXPECT_EQ(sixteen->colours, 16);
    EXPECT_EQ(sixteen->cursorShape, "\x1b[%p1%d q");
    EXPECT_EQ(sixteen->cursorShapeReset, "\x1b[2 q");
    EXPECT_EQ(ReadTerminfo("t-none")->colours, -1);

    struct CCase {
        const char* type;
        bool brightBackgrounds;
        const char* underline;
        const char* own;
    } cases[] = {
        {"t-16", true, "\x1b[4 q", "\x1b[2 q"},
        {"t-8", false, "\x1b[4 q", "\x1b[0 q"},  // no Se: DECSCUSR 0
        {"t-256", true, "\x1b[4 q", "\x1b[2 q"},
        {"t-none", false, "", ""},
        {"t-odd", true, "", ""},  // an Ss this reader cannot make: nothing asked for
        {"t-percent", false, "\x1b[4% q", "\x1b[0% q"},
        {"t-missing", false, "", ""},
    };
    for (const CCase& c : cases) {
        const CTerminalLooks looks = TerminalLooks(c.type);
        EXPECT_EQ(looks.brightBackgrounds, c.brightBackgrounds) << c.type;
        EXPECT_FALSE(looks.fillingBlocks) << c.type;
        EXPECT_EQ(looks.underlineCursor, c.underline) << c.type;
        EXPECT_EQ(looks.ownCursor, c.own) << c.type;
    }
}

// The system's own entries: xterm (TERM=xterm has 8 colours), st, tmux, mlterm, rxvt-unicode,
// GNU screen and the Linux console, whose own full block fills its cell.
TEST(TerminfoTest, KnowsTheLooksOfTheCommonTerminals)
{
    unsetenv("TERMINFO");
    unsetenv("TERMINFO_DIRS");
    struct CCase {
        const char* type;
        bool brightBackgrounds;
        bool fillingBlocks;
        bool shapesCursor;
    } cases[] = {
        {"xterm", false, false, true},      {"xterm-256color", true, false, true},
        {"st-256color", true, false, true}, {"tmux-256color", true, false, true},
        {"mlterm", false, false, false},    {"rxvt-unicode-256color", true, false, false},
        {"screen", false, false, false},    {"linux", false, true, false},
    };
    for (const CCase& c : cases) {
        const CTerminalLooks looks = TerminalLooks(c.type);
        EXPECT_EQ(looks.brightBackgrounds, c.brightBackgrounds) << c.type;
        EXPECT_EQ(looks.fillingBlocks, c.fillingBlocks) << c.type;
        EXPECT_EQ(looks.underlineCursor, c.shapesCursor ? "\x1b[4 q" : "") << c.type;
        EXPECT_EQ(looks.ownCursor, c.shapesCursor ? "\x1b[2 q" : "") << c.type;
    }
}

}  // namespace
