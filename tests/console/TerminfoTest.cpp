// The terminfo lookup that tells terminals that erase cells in the background colour in force
// (xterm) from those that erase them in their default colours (GNU screen, TERM=screen).
#include "console/emulated/tty/Terminfo.h"
#include "CScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

// A directory of compiled terminfo entries made for the test, in TERMINFO while it lives.
class CTerminfoDirectory {
public:
    CTerminfoDirectory() { setenv("TERMINFO", directory.Path().c_str(), 1); }
    ~CTerminfoDirectory() { unsetenv("TERMINFO"); }

    // An entry with `booleanCount` booleans, bce (the 29th) set as given.
    void Add(const std::string& subdirectory, const std::string& name, int magic, int booleanCount, bool backgroundErase)
    {
        const std::string names = name + "|made for a test";
        std::string bytes;
        for (const int number : {magic, static_cast<int>(names.size() + 1), booleanCount, 0, 0, 0}) {
            bytes += static_cast<char>(number & 0xFF);
            bytes += static_cast<char>(number >> 8);
        }
        bytes += names + '\0';
        std::string booleans(static_cast<std::size_t>(booleanCount), '\0');
        booleans[1] = 1;  // am, so that not every boolean is off
        if (booleanCount > 28)
            booleans[28] = backgroundErase ? 1 : 0;
        bytes += booleans;
        std::ofstream(Place(subdirectory, name), std::ios::binary) << bytes;
    }

    // The path of an entry, its subdirectory made.
    std::string Place(const std::string& subdirectory, const std::string& name)
    {
        std::filesystem::create_directories(directory.Path() + "/" + subdirectory);
        return directory.Path() + "/" + subdirectory + "/" + name;
    }

private:
    CScratchDirectory directory{"terminfo"};
};

constexpr int classicMagic = 0432;
constexpr int wideNumbersMagic = 01036;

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

}  // namespace
