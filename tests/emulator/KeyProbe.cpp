// Reads keys the way the game does (the console host on the process's terminal, _getch) and logs
// both what the terminal sent and the codes the game would read, so that a test can type real
// keys into a real terminal and see each step. Usage: paddle_key_probe LOG
#include "CTappedTerminal.h"
#include "console/emulated/CConsoleHost.h"
#include "console/emulated/ConsoleApi.h"
#include "console/emulated/tty/CTtyTerminal.h"

#include <cstdio>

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
    // Every read logged as "bytes 1b 5b 41".
    CTappedTerminal recording(tty,
                              [log](const char* bytes, std::size_t size) {
                                  std::fputs("bytes", log);
                                  for (std::size_t i = 0; i < size; ++i)
                                      std::fprintf(log, " %02x", static_cast<unsigned char>(bytes[i]));
                                  std::fputc('\n', log);
                                  std::fflush(log);
                              },
                              {});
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
