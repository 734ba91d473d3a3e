/*
 * Drives a tmux server by command lines: each method builds the arguments of one or more tmux
 * commands, and Tmux runs them through the shell against this object's own server and returns what
 * they print. The constructor must settle the name first, since every later command finds the
 * server by it.
 */
#include "CTmux.h"

#include "PollUntil.h"
#include "Shell.h"

#include <atomic>
#include <cstdio>
#include <unistd.h>

CTmux::CTmux(const std::string& command, int columns, int rows)
{
    // The process id keeps apart test programs running at once, the counter the objects within one
    // program; two objects sharing a name would share a server.
    static std::atomic<int> count{0};
    name = "paddle-test-" + std::to_string(getpid()) + "-" + std::to_string(count++);
    // tmux waits half a second after a lone Esc unless told otherwise; the game decides itself.
    Tmux("-f /dev/null new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " " + ShellQuote(command) +
         " \\; set -s escape-time 0 \\; set -g remain-on-exit on");
    socketPath = Query("#{socket_path}");
}

CTmux::~CTmux()
{
    Tmux("kill-server");
    // tmux leaves its socket behind when the server is killed.
    if (!socketPath.empty())
        unlink(socketPath.c_str());
}

std::string CTmux::Tmux(const std::string& arguments)
{
    return RunCommand("tmux -L " + name + " " + arguments + " 2>/dev/null");
}

void CTmux::SendKeys(const std::vector<std::string>& keys)
{
    for (const std::string& key : keys)
        Tmux("send-keys " + ShellQuote(key));
}

void CTmux::SendKeysTogether(const std::vector<std::string>& keys)
{
    std::string arguments = "send-keys";
    for (const std::string& key : keys) {
        arguments += ' ';
        arguments += ShellQuote(key);
    }
    Tmux(arguments);
}

void CTmux::SendHex(const std::string& hex)
{
    // Left unquoted so that the shell splits "1b 5b 41" into three arguments, one for each byte.
    Tmux("send-keys -H " + hex);
}

void CTmux::Paste(const std::string& bytes)
{
    char path[] = "/tmp/paddle-paste-XXXXXX";
    const int file = mkstemp(path);
    if (file < 0)
        return;
    // After a short write nothing is pasted, rather than a part of the bytes.
    const bool written = write(file, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(file);
    if (written)
        Tmux("load-buffer -b paste " + std::string(path) + " \\; paste-buffer -d -r -b paste");
    unlink(path);
}

void CTmux::Resize(int columns, int rows)
{
    Tmux("resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

void CTmux::RecordOutput(const std::string& path)
{
    // Quoted twice: the inner quotes are for the shell that tmux starts for cat, the outer ones
    // for the shell that runs tmux itself.
    Tmux("pipe-pane " + ShellQuote("cat >> " + ShellQuote(path)));
}

std::string CTmux::Query(const std::string& format)
{
    std::string value = Tmux("display -p " + ShellQuote(format));
    if (!value.empty() && value.back() == '\n')
        value.pop_back();
    return value;
}

bool CTmux::Running()
{
    // The pane outlives its command because remain-on-exit is set, and then prints 1. A tmux call
    // that fails prints nothing, which also counts as not running.
    return Tmux("display -p '#{pane_dead}'").rfind("0", 0) == 0;
}

bool CTmux::WaitFor(const std::function<bool(const CVtScreen&)>& condition, std::chrono::milliseconds timeout)
{
    return PollUntil([&] { return condition(Screen()); }, timeout);
}

CVtScreen CTmux::Screen()
{
    // The size and the capture in one call, so that a resize cannot come in between.
    const std::string output = Tmux("display -p '#{pane_width} #{pane_height}' \\; capture-pane -p -e -N");
    // The first line is the size, such as "80 25", and everything after its newline is the
    // capture. Without a newline the capture is empty.
    const std::size_t size = output.find('\n');
    int columns = 0;
    int rows = 0;
    std::sscanf(output.substr(0, size).c_str(), "%d %d", &columns, &rows);
    return CVtScreen::FromTmuxCapture(size == std::string::npos ? "" : std::string_view(output).substr(size + 1), columns, rows);
}
