#pragma once

#include "CChildProcess.h"
#include "CLineClient.h"
#include "CScratchDirectory.h"
#include "CTmux.h"
#include "CVtScreen.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A key as a Windows keyboard reports it, and the codes that _getch gives for it on Windows.
struct CConsoleKey {
    std::string name;
    std::uint16_t virtualKey;
    std::uint16_t scanCode;
    unsigned char character;
    std::uint32_t controlState;  // while the key is down: 0x08 left Ctrl, 0x100 an enhanced key
    std::vector<int> windowsCodes;
};

namespace keys {
extern const CConsoleKey space;
extern const CConsoleKey tab;
extern const CConsoleKey escape;
extern const CConsoleKey semicolon;
extern const CConsoleKey up;
extern const CConsoleKey down;
extern const CConsoleKey f1;
// Read as 3 inside _getch; elsewhere the console ends the programs attached to it.
extern const CConsoleKey ctrlC;
// A character key that is no command of the game.
extern const CConsoleKey x;
}  // namespace keys

// The consoles Wine gives a Windows program: its terminal backend in a tmux pane, its console
// window (wineconsole) on a private X server, and a console with neither window nor terminal.
enum class EConsole { tmuxPane, window, noWindow };
const char* Name(EConsole console);

// A Windows program run under Wine in a console of the test's choosing, through the console
// driver (driver/ConsoleDriver.cpp), which starts it in its own console and is connected to the
// test by a local TCP socket: keys go into the console's input as key records, and the
// console's cells come back with their code page 437 bytes and attributes. Wine's prefix and
// home come from the environment, which run-wine.sh sets. Everything started ends with the
// object.
class CWineConsole {
public:
    // The program by its Unix path, with its arguments. Throws where the driver does not come up.
    CWineConsole(EConsole console, const std::vector<std::string>& command);
    ~CWineConsole();
    CWineConsole(const CWineConsole&) = delete;
    CWineConsole& operator=(const CWineConsole&) = delete;

    // A key pressed and released, inside a press and release of Ctrl where the key holds it.
    void Press(const CConsoleKey& key);
    // The console's whole buffer as a screen of the tests' one model.
    CVtScreen Screen();
    // Where the cursor stood when the screen was last read, as (x, y).
    std::pair<int, int> Cursor() const { return cursor; }
    // The program's exit code, once it has ended within the timeout.
    std::optional<std::uint32_t> ExitCode(std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    void End();

    CScratchDirectory scratch{"wine-console"};
    std::unique_ptr<CTmux> pane;
    std::unique_ptr<CChildProcess> process;
    std::unique_ptr<CLineClient> consoleDriver;
    std::pair<int, int> cursor{-1, -1};
};

// The Windows path of a Unix file, through the drive Z: that Wine maps to the root.
std::string WindowsPath(const std::string& unixPath);
