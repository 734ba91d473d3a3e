// While a key read waits (a message box, say), Ctrl+C is a key: from the moment what the read
// waits on is on the screen, or a person who presses Ctrl+C as the box appears ends the game.
#include "console/posix/CConsoleHost.h"
#include "console/posix/CTerminalIo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A terminal that logs, in order, what reaches it: writes and signal-key changes.
class CEventTerminal final : public CTerminalIo {
public:
    std::vector<std::string> events;

    int Read(unsigned char* bytes, int size, int) override
    {
        if (size < 1)
            return 0;
        bytes[0] = 'k';
        return 1;
    }
    void Write(const char*, std::size_t) override { events.push_back("write"); }
    long long Now() override { return 0; }
    int Sleep(int) override { return 0; }
    int Columns() override { return 80; }
    int Rows() override { return 25; }
    bool TakeRepaint() override { return false; }
    void SetSignalKeys(bool on) override { events.push_back(on ? "signal keys on" : "signal keys off"); }
    bool StdoutIsTerminal() override { return false; }
    void SetExitSequence(const char*, std::size_t) override {}
    void Restore() override {}
};

TEST(KeyReadSignalKeysTest, SignalKeysAreOffBeforeTheScreenIsShown)
{
    CEventTerminal terminal;
    CConsoleHost::Start(terminal);
    CConsoleHost::Instance().Write("box", 3);
    EXPECT_EQ(CConsoleHost::Instance().ReadKey(), 'k');
    CConsoleHost::Stop();
    EXPECT_EQ(terminal.events, (std::vector<std::string>{"signal keys off", "write", "signal keys on"}));
}

}  // namespace
