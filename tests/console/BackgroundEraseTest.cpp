// Terminals that erase cells in the background colour in force (xterm) and those that erase
// them in their default colours (GNU screen, TERM=screen): the terminfo lookup that tells them
// apart, and the presenter drawing right on both.
#include "CScratchDirectory.h"
#include "CVtScreen.h"
#include "console/posix/CPresenter.h"
#include "console/posix/CScreenBuffer.h"
#include "console/posix/Terminfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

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
    terminfo.Add("74", "t-hex", classicMagic, 38, true);  // filed under the letter's code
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

// A red box over a black screen, as the game draws its message boxes.
CScreenBuffer BoxOverBlack()
{
    CScreenBuffer buffer(80, 25);
    buffer.FillGlyph(' ', 80 * 25, 0, 0);
    buffer.FillAttribute(0x0F, 80 * 25, 0, 0);
    for (int y = 8; y < 16; ++y)
        buffer.FillAttribute(0x4F, 60, 10, y);
    buffer.MoveCursor(15, 10);
    buffer.SetAttribute(0x4F);
    buffer.Write("Hello", 5);
    return buffer;
}

// The cells whose background on the terminal differs from the buffer's.
std::vector<std::string> WrongBackgrounds(const CVtScreen& screen, const CScreenBuffer& buffer)
{
    constexpr int ansiOfWindows[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    std::vector<std::string> wrong;
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x) {
            const int background = buffer.At(x, y).attribute >> 4 & 0x0F;
            const int expected = (background & 8) + ansiOfWindows[background & 7];
            if (screen.At(x, y).background != expected)
                wrong.push_back(std::to_string(x) + "," + std::to_string(y));
        }
    return wrong;
}

class PresenterBackgroundEraseTest : public testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(Terminals, PresenterBackgroundEraseTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "ErasesInBackground" : "ErasesInDefault"; });

// Drawn first, and again after a repaint, every cell shows its background on a terminal that
// erases as the presenter was told.
TEST_P(PresenterBackgroundEraseTest, EveryCellShowsItsBackground)
{
    const bool backgroundErase = GetParam();
    CVtScreen screen(80, 25, U'.');
    screen.SetBackgroundErase(backgroundErase);
    CPresenter presenter(true, 80, 25, backgroundErase);
    const CScreenBuffer buffer = BoxOverBlack();
    screen.Feed(presenter.Present(buffer));
    EXPECT_EQ(WrongBackgrounds(screen, buffer), std::vector<std::string>{});
    presenter.Resize(80, 25);
    screen.Feed(presenter.Present(buffer));
    EXPECT_EQ(WrongBackgrounds(screen, buffer), std::vector<std::string>{});
    EXPECT_EQ(screen.Text(15, 10, 5), "Hello");
}

// Where the terminal erases in the background, blanks cost a control per run, not a space each.
TEST(PresenterCostTest, ErasingIsCheaperWhereTheTerminalCan)
{
    const CScreenBuffer buffer = BoxOverBlack();
    const std::size_t erasing = CPresenter(true, 80, 25, true).Present(buffer).size();
    const std::size_t spaces = CPresenter(true, 80, 25, false).Present(buffer).size();
    EXPECT_LT(erasing * 10, spaces);
}

}  // namespace
