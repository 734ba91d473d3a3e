#include "CXterm.h"

#include "Shell.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr auto startTimeout = std::chrono::seconds(10);

// Starts a program with its output in `log`; the program dies with the test process, so that a
// test killed on a timeout leaves no X server behind. `extraFd` becomes its descriptor 3.
pid_t Spawn(const std::vector<std::string>& arguments, const std::string& directory, const std::string& log,
            const std::vector<std::string>& environment, int extraFd = -1)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    setpgid(0, 0);  // a group of its own: the test's terminal signals do not reach it
    const int output = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    const int nothing = open("/dev/null", O_RDONLY);
    dup2(nothing, 0);
    dup2(output, 1);
    dup2(output, 2);
    if (extraFd >= 0)
        dup2(extraFd, 3);
    for (int fd = extraFd >= 0 ? 4 : 3; fd < 1024; ++fd)
        close(fd);
    for (const std::string& variable : environment)
        putenv(const_cast<char*>(variable.c_str()));
    if (chdir(directory.c_str()) != 0)
        _exit(127);
    std::vector<char*> argv = ArgumentVector(arguments);
    execvp(argv[0], argv.data());
    _exit(127);
}

bool Exited(pid_t pid)
{
    int status;
    return waitpid(pid, &status, WNOHANG) == pid;
}

// Sends the signal, gives the process a moment to end, then kills it.
void Stop(pid_t pid, int signal)
{
    if (pid <= 0)
        return;
    kill(pid, signal);
    if (!PollUntil([pid] { return Exited(pid); }, std::chrono::milliseconds(2000))) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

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

CXterm::~CXterm() { End(); }

void CXterm::End()
{
    // Closing xterm hangs up the command's terminal; a command that ignores SIGHUP is killed
    // with its process group.
    Stop(terminal, SIGTERM);
    run.EndCommand();
    Stop(server, SIGTERM);
}

void CXterm::StartServer()
{
    int ready[2];
    if (pipe(ready) != 0)
        throw std::runtime_error("no pipe");
    // The server picks a free display itself and writes its number once it accepts clients.
    // -noreset: otherwise it resets whenever its last client leaves, and a client connecting
    // during the reset is refused.
    server = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"},
                   run.Directory(), run.Directory() + "/xvfb.log", {}, ready[1]);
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
    if (!PollUntil([this] { return std::system(("DISPLAY=" + display + " xdotool getdisplaygeometry >/dev/null 2>&1").c_str()) == 0; },
                   startTimeout))
        throw std::runtime_error("Xvfb accepts no client");
}

void CXterm::StartTerminal(const std::vector<std::string>& command)
{
    const std::string& directory = run.Directory();
    // Pause prints the screen with its colours through the printer command, which moves the
    // file into place only once it is complete.
    std::vector<std::string> arguments{
        "xterm", "-geometry", "80x25+0+0", "-u8", "-hold", "-fa", "DejaVu Sans Mono", "-fs", "10",
        "-xrm", "XTerm*VT100.translations: #override \\n<Key>Pause: print(colorAttrs)",
        "-xrm", "XTerm*printerCommand: cat > " + ShellQuote(directory + "/print.tmp") + " && mv " +
                    ShellQuote(directory + "/print.tmp") + " " + ShellQuote(directory + "/print.ansi"),
        "-xrm", "XTerm*printAttributes: 2", "-xrm", "XTerm*printerExtent: true",
        "-xrm", "XTerm*printerNewLine: true", "-xrm", "XTerm*printerFormFeed: false",
        // Otherwise bold bright colours print as normal ones.
        "-xrm", "XTerm*boldColors: false", "-xrm", "XTerm*cursorBlink: false", "-e"};
    arguments.insert(arguments.end(), command.begin(), command.end());
    // -u8 alone leaves UTF-8 off when the locale is not a UTF-8 one.
    terminal = Spawn(arguments, directory, directory + "/xterm.log", {"DISPLAY=" + display, "LC_ALL=C.UTF-8"});
    const std::string search = "search --onlyvisible --pid " + std::to_string(terminal) + " --class xterm";
    bool died = false;
    PollUntil([&] {
        window = Xdotool(search);
        window = window.substr(0, window.find('\n'));
        died = window.empty() && Exited(terminal);
        return !window.empty() || died;
    }, startTimeout);
    if (window.empty()) {
        if (!died)
            Stop(terminal, SIGKILL);
        terminal = -1;
    }
}

std::string CXterm::Xdotool(const std::string& arguments) const
{
    return RunCommand("DISPLAY=" + display + " xdotool " + arguments + " 2>/dev/null");
}

void CXterm::Key(const std::string& key) { Xdotool("key " + ShellQuote(key)); }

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
