#include "CTerminalWindow.h"

#include "PollUntil.h"

#include <csignal>
#include <stdexcept>

namespace {

constexpr auto startTimeout = std::chrono::seconds(10);
// How long a program that is asked to end may take before it is killed.
constexpr auto stopGrace = std::chrono::seconds(2);

std::vector<std::string> Tools(const std::string& emulator)
{
    return {"Xvfb", "xdotool", "import", emulator};
}

}  // namespace

const CEmulatorKind stKind{"St", Tools("stterm"), {"stterm", "-g", "80x25"}, 2};
// Debian's mlterm shows a scrollbar, which would stand beside the cells.
const CEmulatorKind mltermKind{"Mlterm", Tools("mlterm"), {"mlterm", "-g", "80x25", "--sbmod=none"}, 2};
const CEmulatorKind xtermKind{
    "XtermDejaVu",
    Tools("xterm"),
    {"xterm", "-geometry", "80x25", "-u8", "-fa", "DejaVu Sans Mono", "-fs", "10", "-xrm", "XTerm*cursorBlink: false"},
    2};
// No scrollbar; the cursor is rxvt-unicode's foreground colour, black by default, which shows
// nothing of its shape on the game's black: a white one does.
const CEmulatorKind urxvtKind{"Urxvt", Tools("urxvt"), {"urxvt", "-geometry", "80x25", "+sb", "-cr", "white"}, 2};

CTerminalWindow::CTerminalWindow(const CEmulatorKind& kind, const std::vector<std::string>& command)
    : display(run.Directory()), border(kind.border)
{
    try {
        std::vector<std::string> arguments = kind.arguments;
        arguments.push_back("-e");
        const std::vector<std::string> wrapped = run.Wrapped(command);
        arguments.insert(arguments.end(), wrapped.begin(), wrapped.end());
        // Without a UTF-8 locale xterm leaves UTF-8 off, even with -u8.
        CChildProcess::COptions options;
        options.environment = {"LC_ALL=C.UTF-8", "HOME=" + run.Directory()};
        options.directory = run.Directory();
        terminal = display.StartWindow(arguments, run.Directory() + "/terminal.log", options);
        if (!PollUntil([this] { return run.Started(); }, startTimeout))
            throw std::runtime_error("the command did not start in " + kind.arguments.front());
    } catch (...) {
        End();
        throw;
    }
}

CTerminalWindow::~CTerminalWindow()
{
    End();
}

void CTerminalWindow::End()
{
    // Closing the emulator hangs up the command's terminal; a command that ignores SIGHUP is
    // killed with its process group.
    if (terminal)
        terminal->End(SIGTERM, stopGrace);
    run.EndCommand();
}
