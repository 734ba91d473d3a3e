#include "CXterm.h"

#include "Shell.h"

#include <csignal>
#include <filesystem>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace {

constexpr auto startTimeout = std::chrono::seconds(10);
// How long a program that is asked to end may take before it is killed.
constexpr auto stopGrace = std::chrono::seconds(2);

}  // namespace

CXterm::CXterm(const std::vector<std::string>& command)
{
    try {
        StartServer();
        // An xterm that connects while the server is still busy with an earlier client may die
        // before its window appears; a new one then gets in.
        for (int attempt = 0; attempt < 3 && window.empty(); ++attempt)
            StartTerminal(run.Wrapped(command));
        if (window.empty())
            throw std::runtime_error("xterm did not start: " + run.Read("xterm.log"));
        // With no window manager the keys go to the window under the pointer unless one has
        // the focus; set it once, so that no focus events come later.
        Xdotool("windowfocus --sync " + window);
        if (!PollUntil([this] { return run.Started(); }, startTimeout))
            throw std::runtime_error("the command did not start in xterm");
    } catch (...) {
        End();
        throw;
    }
}

CXterm::~CXterm()
{
    End();
}

void CXterm::End()
{
    // Closing xterm hangs up the command's terminal; a command that ignores SIGHUP is killed
    // with its process group.
    if (terminal)
        terminal->End(SIGTERM, stopGrace);
    run.EndCommand();
    if (server)
        server->End(SIGTERM, stopGrace);
}

void CXterm::StartServer()
{
    int ready[2];
    if (pipe(ready) != 0)
        throw std::runtime_error("no pipe");
    // The server picks a free display itself and writes its number once it accepts clients.
    // -noreset: otherwise it resets whenever its last client leaves, and a client connecting
    // during the reset is refused.
    CChildProcess::COptions options;
    options.descriptors = {ready[1]};
    options.directory = run.Directory();
    server = CChildProcess::WithLog({"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"},
                                    run.Directory() + "/xvfb.log", options);
    close(ready[1]);
    std::string number;
    pollfd input{ready[0], POLLIN, 0};
    char byte;
    while (number.find('\n') == std::string::npos && poll(&input, 1, 10000) > 0 && read(ready[0], &byte, 1) == 1)
        number += byte;
    close(ready[0]);
    if (number.find('\n') == std::string::npos)
        throw std::runtime_error("Xvfb did not start: " + run.Read("xvfb.log"));
    number.pop_back();
    display = ":" + number;
    if (!PollUntil([this] { return !Xdotool("getdisplaygeometry").empty(); }, startTimeout))
        throw std::runtime_error("Xvfb accepts no client");
}

void CXterm::StartTerminal(const std::vector<std::string>& command)
{
    const std::string& directory = run.Directory();
    // Pause prints the screen with its colours through the printer command, which moves the
    // file into place only once it is complete.
    std::vector<std::string> arguments{"xterm", "-geometry", "80x25+0+0", "-u8", "-hold", "-fa", "DejaVu Sans Mono", "-fs", "10",
                                       "-xrm", "XTerm*VT100.translations: #override \\n<Key>Pause: print(colorAttrs)", "-xrm",
                                       "XTerm*printerCommand: cat > " + ShellQuote(directory + "/print.tmp") + " && mv " +
                                           ShellQuote(directory + "/print.tmp") + " " + ShellQuote(directory + "/print.ansi"),
                                       "-xrm", "XTerm*printAttributes: 2", "-xrm", "XTerm*printerExtent: true", "-xrm",
                                       "XTerm*printerNewLine: true", "-xrm", "XTerm*printerFormFeed: false",
                                       // Otherwise bold bright colours print as normal ones.
                                       "-xrm", "XTerm*boldColors: false", "-xrm", "XTerm*cursorBlink: false", "-e"};
    arguments.insert(arguments.end(), command.begin(), command.end());
    // -u8 alone leaves UTF-8 off when the locale is not a UTF-8 one.
    CChildProcess::COptions options;
    options.environment = {"DISPLAY=" + display, "LC_ALL=C.UTF-8"};
    options.directory = directory;
    terminal = CChildProcess::WithLog(arguments, directory + "/xterm.log", options);
    const std::string search = "search --onlyvisible --pid " + std::to_string(terminal->Pid()) + " --class xterm";
    PollUntil(
        [&] {
            window = Xdotool(search);
            window = window.substr(0, window.find('\n'));
            return !window.empty() || terminal->Wait(std::chrono::milliseconds(0)).has_value();
        },
        startTimeout);
    if (window.empty())
        terminal.reset();
}

std::string CXterm::Xdotool(const std::string& arguments) const
{
    return RunCommand("DISPLAY=" + display + " xdotool " + arguments + " 2>/dev/null");
}

void CXterm::Key(const std::string& key)
{
    Xdotool("key " + ShellQuote(key));
}

CVtScreen CXterm::Screen()
{
    const std::string print = run.Directory() + "/print.ansi";
    Key("Pause");
    if (!PollUntil([&] { return std::filesystem::exists(print); }, std::chrono::seconds(5)))
        return CVtScreen(0, 0);
    const CVtScreen screen = CVtScreen::FromXtermPrint(run.Read("print.ansi"), 80, 25);
    std::filesystem::remove(print);
    return screen;
}
