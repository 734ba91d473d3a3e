#include "CTmux.h"

#include "CVtScreen.h"
#include "PollUntil.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

std::string RunCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    std::array<char, 4096> chunk;
    std::size_t count;
    while ((count = fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
        output.append(chunk.data(), count);
    pclose(pipe);
    return output;
}

std::string ShellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

std::string ShellCommand(const std::vector<std::string>& arguments)
{
    std::string line;
    for (const std::string& argument : arguments)
        line.append(line.empty() ? "" : " ").append(ShellQuote(argument));
    return line;
}

bool CTmux::Available() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

CTmux::CTmux(const std::string& command, int columns, int rows)
{
    static std::atomic<int> count{0};
    name = "paddle-test-" + std::to_string(getpid()) + "-" + std::to_string(count++);
    // tmux waits half a second after a lone Esc unless told otherwise; the game decides itself.
    Tmux("-f /dev/null new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " " +
         ShellQuote(command) + " \\; set -s escape-time 0 \\; set -g remain-on-exit on");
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

void CTmux::SendHex(const std::string& hex) { Tmux("send-keys -H " + hex); }

void CTmux::Paste(const std::string& bytes)
{
    char path[] = "/tmp/paddle-paste-XXXXXX";
    const int file = mkstemp(path);
    if (file < 0)
        return;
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

std::vector<std::string> CTmux::Text()
{
    std::vector<std::string> rows;
    const std::string text = Tmux("capture-pane -p -N");
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        rows.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return rows;
}

std::string CTmux::Query(const std::string& format)
{
    std::string value = Tmux("display -p " + ShellQuote(format));
    if (!value.empty() && value.back() == '\n')
        value.pop_back();
    return value;
}

bool CTmux::Running() { return Tmux("display -p '#{pane_dead}'").rfind("0", 0) == 0; }

bool CTmux::WaitFor(const std::function<bool(const std::vector<std::string>&)>& condition, std::chrono::milliseconds timeout)
{
    return PollUntil([&] { return condition(Text()); }, timeout);
}

std::vector<std::vector<CTmux::CCell>> CTmux::Cells()
{
    std::vector<std::vector<CCell>> rows(1);
    const std::string text = Tmux("capture-pane -p -e -N");
    int foreground = -1;
    int background = -1;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
            const std::size_t end = text.find_first_of("ABCDEFGHJKSTfmnsu", i + 2);
            if (end == std::string::npos)
                break;
            if (text[end] == 'm')
                ApplySgrColours(text.substr(i + 2, end - i - 2), foreground, background);
            i = end + 1;
        } else if (byte == '\n') {
            rows.emplace_back();
            ++i;
        } else {
            const std::size_t length = Utf8Length(byte);
            rows.back().push_back(CCell{text.substr(i, length), foreground, background});
            i += length;
        }
    }
    if (rows.back().empty())
        rows.pop_back();
    return rows;
}
