// Reads keys the way the game does (the console host on the process's terminal, _getch) and logs
// both what the terminal sent and the codes the game would read, so that a test can type real
// keys into a real terminal and see each step. Usage: paddle_key_probe LOG
#include "console/emulated/CConsoleHost.h"
#include "console/emulated/ConsoleApi.h"
#include "console/emulated/tty/CTtyTerminal.h"

#include <cstdio>

namespace {

// The process's terminal, with every read logged as "bytes 1b 5b 41".
class CRecordingTerminal final : public CTerminalIo {
public:
    CRecordingTerminal(CTerminalIo& process, std::FILE* file) : terminal(process), log(file) {}

    int Read(unsigned char* bytes, int size, int timeoutMs) override
    {
        const int count = terminal.Read(bytes, size, timeoutMs);
        if (count > 0) {
            std::fputs("bytes", log);
            for (int i = 0; i < count; ++i)
                std::fprintf(log, " %02x", bytes[i]);
            std::fputc('\n', log);
            std::fflush(log);
        }
        return count;
    }
    void Write(const char* bytes, std::size_t size) override { terminal.Write(bytes, size); }
    long long Now() override { return terminal.Now(); }
    int Sleep(int milliseconds) override { return terminal.Sleep(milliseconds); }
    int Columns() override { return terminal.Columns(); }
    int Rows() override { return terminal.Rows(); }
    bool TakeRepaint() override { return terminal.TakeRepaint(); }
    // Ctrl+C stays a key between reads too: a key typed just before the next read waits
    // must reach it, not end the probe.
    void SetSignalKeys(bool) override { terminal.SetSignalKeys(false); }
    bool ErasesInBackground() override { return terminal.ErasesInBackground(); }
    // The probe logs only what _getch reads.
    bool TakesStandardOutput() override { return false; }
    void SetExitSequence(const char* bytes, std::size_t size) override { terminal.SetExitSequence(bytes, size); }
    void Restore() override { terminal.Restore(); }

private:
    CTerminalIo& terminal;
    std::FILE* log;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    std::FILE* log = std::fopen(argv[1], "w");
    if (log == nullptr)
        return 2;
    CTtyTerminal tty;  // in raw mode from here on: keys typed now are read, not echoed
    std::fputs("ready\n", log);
    std::fflush(log);
    CRecordingTerminal recording(tty, log);
    CConsoleHost::Start(recording);
    // Logs codes until the input is gone; the test ends the probe by closing its terminal.
    for (int code = 0; code >= 0;) {
        code = _getch();
        std::fprintf(log, "code %d\n", code);
        std::fflush(log);
    }
    CConsoleHost::Stop();
    return 0;
}
