/*
 * Starts a program under Wine in one of three consoles and remote-controls it through a driver
 * process. The constructor listens on a loopback port, puts that port and the program on the
 * driver's command line, and waits for the driver to connect and say "started". From then on,
 * Press, Screen and ExitCode each send a one-line request over that connection and wait for the
 * answer, so requests must not overlap. Screen also stores the cursor that Cursor returns.
 */
#include "CWineConsole.h"

#include "Shell.h"

#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace keys {
const CConsoleKey space{"Space", 0x20, 0x39, ' ', 0, {32}};
const CConsoleKey tab{"Tab", 0x09, 0x0F, '\t', 0, {9}};
const CConsoleKey escape{"Esc", 0x1B, 0x01, 0x1B, 0, {27}};
const CConsoleKey semicolon{";", 0xBA, 0x27, ';', 0, {59}};
// A key without a character has 0 there, and its codes are a prefix and then the scan code: Up
// gives 224 and 72, which is 0x48.
const CConsoleKey up{"Up", 0x26, 0x48, 0, 0x100, {224, 72}};
const CConsoleKey down{"Down", 0x28, 0x50, 0, 0x100, {224, 80}};
const CConsoleKey f1{"F1", 0x70, 0x3B, 0, 0, {0, 59}};
const CConsoleKey ctrlC{"Ctrl+C", 0x43, 0x2E, 3, 0x08, {3}};
const CConsoleKey x{"x", 0x58, 0x2D, 'x', 0, {120}};
}  // namespace keys

namespace {

using namespace std::chrono_literals;

constexpr const char* consoleDriverExe = PADDLE_CONSOLE_DRIVER;
constexpr std::uint32_t leftCtrlPressed = 0x08;
// How long Wine may take to start the driver in a new console, on a busy machine too.
constexpr auto startTimeout = 60s;
constexpr auto answerTimeout = 30s;
// How long the driver may take to end the program and itself.
constexpr auto endTimeout = 10s;

// One key record for the driver: "DOWN,VK,SCAN,CHAR,STATE" in hexadecimal.
std::string Record(bool down, int virtualKey, int scanCode, int character, std::uint32_t state)
{
    // The leading space lets records be appended to one another: Space pressed gives "
    // 1,20,39,20,0". Four numbers of at most eight digits each fit well within the 64 bytes.
    char text[64];
    std::snprintf(text, sizeof text, " %d,%x,%x,%x,%x", down ? 1 : 0, virtualKey, scanCode, character,
                  static_cast<unsigned>(state));
    return text;
}

// The port stays 0 for bind, so the system picks a free one, and getsockname reads it back for the
// driver's command line. As the socket already listens, a driver that connects before accept4 is
// queued.
int Listen(std::uint16_t& port)
{
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no socket for the console driver");
    port = ntohs(address.sin_port);
    return listener;
}

// False on a timeout and on a poll error alike.
bool Readable(int fd, std::chrono::milliseconds timeout)
{
    pollfd wanted{fd, POLLIN, 0};
    return poll(&wanted, 1, static_cast<int>(timeout.count())) > 0;
}

CLineClient::CClock::time_point AnswerDeadline()
{
    return CLineClient::CClock::now() + answerTimeout;
}

}  // namespace

const char* Name(EConsole console)
{
    switch (console) {
    case EConsole::tmuxPane:
        return "TmuxPane";
    case EConsole::window:
        return "Window";
    case EConsole::noWindow:
        return "NoWindow";
    }
    return "";
}

// Needs an absolute path: "/tmp/a.exe" becomes "Z:\tmp\a.exe", while a relative one would lack the
// backslash after the drive.
std::string WindowsPath(const std::string& unixPath)
{
    std::string path = "Z:" + unixPath;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

CWineConsole::CWineConsole(EConsole console, const std::vector<std::string>& command)
{
    std::uint16_t port = 0;
    const int listener = Listen(port);
    // Only the program's path is translated; its arguments follow as given. The command must hold
    // at least the program.
    std::vector<std::string> driver{"wine", consoleDriverExe, std::to_string(port), WindowsPath(command.front())};
    driver.insert(driver.end(), command.begin() + 1, command.end());
    const std::string log = scratch.Path() + "/wine.log";
    switch (console) {
    case EConsole::tmuxPane:
        pane = std::make_unique<CTmux>(ShellCommand(driver) + " 2>>" + ShellQuote(log));
        break;
    case EConsole::window:
        // -a: the first free display; wineconsole opens the window and runs the driver in it.
        driver.insert(driver.begin() + 1, "wineconsole");
        // The result is xvfb-run, its options, wine, wineconsole, the driver, the port, the
        // program; "-nolisten tcp" stays one argument, the value of -s.
        driver.insert(driver.begin(), {"xvfb-run", "-a", "-s", "-nolisten tcp"});
        process = CChildProcess::WithLog(driver, log, {});
        break;
    case EConsole::noWindow:
        process = CChildProcess::WithLog(driver, log, {});
        break;
    }
    // Polling first bounds the wait, as accept4 alone would block for good if the driver never
    // connected.
    const bool connected = Readable(listener, startTimeout);
    const int connection = connected ? accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
    close(listener);
    try {
        if (connection < 0)
            throw std::runtime_error(std::string("the console driver did not start in the ") + Name(console) +
                                     " console; Wine said:\n" + RunCommand("cat " + ShellQuote(log)));
        consoleDriver = std::make_unique<CLineClient>("the console driver", connection, connection);
        const std::string started = consoleDriver->ReadLine(AnswerDeadline());
        if (started != "started")
            throw std::runtime_error("the console driver did not start the program: " + started);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the cleanup has to happen here.
        End();
        throw;
    }
}

CWineConsole::~CWineConsole()
{
    End();
}

// Also runs on a half-built object, hence the null checks; in a tmux pane there is no process to
// wait for.
void CWineConsole::End()
{
    // Without its requests the driver ends the program, and then itself.
    if (consoleDriver)
        consoleDriver->EndRequests();
    if (process)
        process->End(0, endTimeout);
}

void CWineConsole::Press(const CConsoleKey& key)
{
    const bool ctrl = (key.controlState & leftCtrlPressed) != 0;
    // Ctrl+C becomes "key 1,11,1d,0,8 1,43,2e,3,8 0,43,2e,3,8 0,11,1d,0,0": Ctrl's own release
    // comes last and no longer carries the Ctrl state.
    std::string records = "key";
    if (ctrl)
        records += Record(true, 0x11, 0x1D, 0, leftCtrlPressed);
    records += Record(true, key.virtualKey, key.scanCode, key.character, key.controlState);
    records += Record(false, key.virtualKey, key.scanCode, key.character, key.controlState);
    if (ctrl)
        records += Record(false, 0x11, 0x1D, 0, 0);
    consoleDriver->Request(records, AnswerDeadline());
}

CVtScreen CWineConsole::Screen()
{
    std::istringstream header(consoleDriver->Request("screen", AnswerDeadline()));
    std::string word;
    int columns = 0;
    int rows = 0;
    header >> word >> columns >> rows >> cursor.first >> cursor.second;
    std::vector<std::vector<CVtScreen::CCell>> shown(static_cast<std::size_t>(rows));
    for (auto& row : shown) {
        // Each row is a line of its own after the header, and all must be read, or the next
        // request would take a leftover row for its answer.
        const std::string cells = consoleDriver->ReadLine(AnswerDeadline());
        // Six hexadecimal digits make a cell, two for the byte and four for the attribute:
        // "DB004F" is 0xDB in 0x4F. An incomplete group at the end is dropped.
        for (std::size_t at = 0; at + 6 <= cells.size(); at += 6)
            row.push_back(ConsoleCell(static_cast<unsigned char>(std::stoi(cells.substr(at, 2), nullptr, 16)),
                                      static_cast<std::uint16_t>(std::stoi(cells.substr(at + 2, 4), nullptr, 16))));
    }
    return CVtScreen(columns, rows, shown);
}

std::optional<std::uint32_t> CWineConsole::ExitCode(std::chrono::milliseconds timeout)
{
    // The driver does the waiting, so the deadline for its answer is the timeout on top of the
    // usual allowance.
    std::istringstream answer(consoleDriver->Request("wait-exit " + std::to_string(timeout.count()), AnswerDeadline() + timeout));
    std::string word;
    std::uint32_t code = 0;
    // An answer other than "exit" and a number yields no code.
    if (answer >> word >> code && word == "exit")
        return code;
    return std::nullopt;
}
