// The contract of CTerminalIo (TerminalContract.h) kept by every terminal that runs in the test's
// own process without a device: the web page's on a stub of the page, and the doubles the tests
// and the benchmarks put under the console. The process's terminal takes it on a pseudo-terminal
// (TtyTerminalContractTest.cpp).
#include "TerminalContract.h"
#include "CRecorder.h"
#include "CTappedTerminal.h"
#include "CVirtualTerminal.h"
#include "PageStub.h"
#include "console/emulated/web/CBrowserTerminal.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

// The tests' terminal on virtual time, of a size no default has.
struct CVirtualBackend {
    static constexpr int columns = 90;
    static constexpr int rows = 28;
    static constexpr bool endsProcess = false;
    static constexpr bool repaints = true;

    CTerminalIo& Io() { return terminal; }
    std::string Arrived() const { return terminal.Output(); }
    static std::string Opening() { return {}; }
    static std::string Closing() { return {}; }
    void Type(std::string_view bytes) { terminal.Type(terminal.Now(), std::string(bytes)); }
    void EndInput() { terminal.EndInput(terminal.Now()); }
    void Resize(int newColumns, int newRows) { terminal.Resize(newColumns, newRows); }

    CVirtualTerminal terminal{columns, rows};
};

// The key probe's and the benchmark's watch on a terminal, here on the virtual one; its taps keep
// what passes.
struct CTappedBackend : CVirtualBackend {

    CTerminalIo& Io() { return tapped; }

    std::string read;
    std::string written;
    CTappedTerminal tapped{terminal, [this](const char* bytes, std::size_t size) { read.append(bytes, size); },
                           [this](const char* bytes, std::size_t size) { written.append(bytes, size); }};
};

// The web page's terminal on a page of the test's own.
struct CBrowserBackend {
    static constexpr int columns = 100;
    static constexpr int rows = 30;
    static constexpr bool repaints = false;  // xterm.js keeps what it shows

    static CPageStub& NewPage()
    {
        CPageStub& page = PageStub();
        page = {};
        page.columns = columns;
        page.rows = rows;
        return page;
    }

    CTerminalIo& Io() { return terminal; }
    std::string Arrived() const { return page.written; }
    static std::string Opening() { return "\x1b[?7l"; }  // auto-wrap off while the game runs
    static std::string Closing() { return "\x1b[?7h"; }
    void Type(std::string_view bytes) { page.keys.append(bytes); }
    void Resize(int newColumns, int newRows)
    {
        page.columns = newColumns;
        page.rows = newRows;
    }

    CPageStub& page = NewPage();
    CBrowserTerminal terminal;
};

// The benchmark's recorder: its keys are its script's and what it is sent goes nowhere, so it
// takes the contract of every terminal alone.
struct CRecorderBackend {
    static constexpr int columns = CRecorder::columns;
    static constexpr int rows = CRecorder::rows;

    CTerminalIo& Io() { return recorder; }

    CRecorder recorder{1000000};  // frames far beyond any case, so that its Esc never comes
};

INSTANTIATE_TYPED_TEST_SUITE_P(VirtualTerminal, TerminalContract, CVirtualBackend);
INSTANTIATE_TYPED_TEST_SUITE_P(VirtualTerminal, TerminalOutputContract, CVirtualBackend);
INSTANTIATE_TYPED_TEST_SUITE_P(VirtualTerminal, TerminalInputContract, CVirtualBackend);
INSTANTIATE_TYPED_TEST_SUITE_P(VirtualTerminal, TerminalInputEndContract, CVirtualBackend);
INSTANTIATE_TYPED_TEST_SUITE_P(VirtualTerminal, TerminalResizeContract, CVirtualBackend);

INSTANTIATE_TYPED_TEST_SUITE_P(TappedTerminal, TerminalContract, CTappedBackend);
INSTANTIATE_TYPED_TEST_SUITE_P(TappedTerminal, TerminalOutputContract, CTappedBackend);
INSTANTIATE_TYPED_TEST_SUITE_P(TappedTerminal, TerminalInputContract, CTappedBackend);
INSTANTIATE_TYPED_TEST_SUITE_P(TappedTerminal, TerminalInputEndContract, CTappedBackend);
INSTANTIATE_TYPED_TEST_SUITE_P(TappedTerminal, TerminalResizeContract, CTappedBackend);

// The page's input never ends.
INSTANTIATE_TYPED_TEST_SUITE_P(BrowserTerminal, TerminalContract, CBrowserBackend);
INSTANTIATE_TYPED_TEST_SUITE_P(BrowserTerminal, TerminalOutputContract, CBrowserBackend);
INSTANTIATE_TYPED_TEST_SUITE_P(BrowserTerminal, TerminalInputContract, CBrowserBackend);
INSTANTIATE_TYPED_TEST_SUITE_P(BrowserTerminal, TerminalResizeContract, CBrowserBackend);

INSTANTIATE_TYPED_TEST_SUITE_P(Recorder, TerminalContract, CRecorderBackend);

// What the tapped terminal adds to the one it watches: each read and each write reach its taps as
// they pass; it never paces by answers nor takes standard output, whatever the terminal does; and
// the signal keys stay keys.
TEST(TappedTerminal, HandsWhatPassesToItsTapsAndKeepsTheKeysKeys)
{
    CVirtualTerminal terminal;
    terminal.SetLink(9600, 4096, 0, CVirtualTerminal::AnswerAtOnce);
    std::string read;
    std::string written;
    CTappedTerminal tapped(
        terminal, [&](const char* bytes, std::size_t size) { read.append(bytes, size); },
        [&](const char* bytes, std::size_t size) { written.append(bytes, size); });
    const CTerminalTraits traits = tapped.Traits();
    EXPECT_FALSE(traits.pacedByAnswers);
    EXPECT_FALSE(traits.takesStandardOutput);
    EXPECT_EQ(traits.erasesInBackground, terminal.Traits().erasesInBackground);

    terminal.Type(0, "\x1b[B");
    unsigned char bytes[16];
    EXPECT_EQ(tapped.Read(bytes, sizeof bytes, 0), 3);
    EXPECT_EQ(tapped.Read(bytes, sizeof bytes, 0), 0);
    tapped.Write("frame", 5);
    EXPECT_EQ(read, "\x1b[B");
    EXPECT_EQ(written, "frame");

    tapped.SetSignalKeys(true);
    EXPECT_FALSE(terminal.SignalKeys());
}

}  // namespace
