// Runs a program in a console and drives it as a keyboard and an eye would: key events go into
// the console's input, the console's cells come back with their characters and attributes.
//
// Usage: console-driver.exe PORT PROGRAM [ARGUMENT...]
//
// The driver connects to 127.0.0.1:PORT and answers one request a line:
//   key DOWN,VK,SCAN,CHAR,STATE ...  writes the key records (hexadecimal fields) in one go,
//                                    answers "ok"
//   screen                           answers "screen COLUMNS ROWS CURSORX CURSORY", then a line
//                                    a row: each cell as two hex digits of its character and
//                                    four of its attribute
//   wait-exit MILLISECONDS           answers "exit CODE" once the program has ended, "running"
//                                    if it has not within that time
// When the connection closes, the program is ended and so is the driver.
//
// Started without a console (standard input and output not a console), the driver starts itself
// again in a new console that has no window, and ends with it.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <winsock2.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A console handle opened by name, which the program inherits as its standard handle.
HANDLE OpenConsole(const char* name)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                       nullptr);
}

// The command line after the driver's own name and the first `skip` arguments, as given.
std::string CommandLineAfter(int skip)
{
    const char* line = GetCommandLineA();
    for (int argument = 0; argument <= skip; ++argument) {
        bool quoted = false;
        while (*line != '\0' && (quoted || (*line != ' ' && *line != '\t'))) {
            if (*line == '"')
                quoted = !quoted;
            ++line;
        }
        while (*line == ' ' || *line == '\t')
            ++line;
    }
    return line;
}

class CConnection {
public:
    explicit CConnection(unsigned short port)
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        connection = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            closesocket(connection);
            connection = INVALID_SOCKET;
        }
    }
    ~CConnection()
    {
        if (connection != INVALID_SOCKET)
            closesocket(connection);
        WSACleanup();
    }
    CConnection(const CConnection&) = delete;
    CConnection& operator=(const CConnection&) = delete;

    bool Open() const { return connection != INVALID_SOCKET; }

    // The next line without its newline; false once the other side has closed.
    bool ReadLine(std::string& line)
    {
        for (;;) {
            const std::size_t end = received.find('\n');
            if (end != std::string::npos) {
                line = received.substr(0, end);
                received.erase(0, end + 1);
                return true;
            }
            char chunk[4096];
            const int count = recv(connection, chunk, sizeof chunk, 0);
            if (count <= 0)
                return false;
            received.append(chunk, static_cast<std::size_t>(count));
        }
    }

    void Write(const std::string& text)
    {
        for (std::size_t sent = 0; sent < text.size();) {
            const int count = send(connection, text.data() + sent, static_cast<int>(text.size() - sent), 0);
            if (count <= 0)
                return;
            sent += static_cast<std::size_t>(count);
        }
    }

private:
    SOCKET connection = INVALID_SOCKET;
    std::string received;
};

// "DOWN,VK,SCAN,CHAR,STATE" in hexadecimal as a key record; false where a field is missing.
bool ParseKey(const std::string& text, INPUT_RECORD& record)
{
    unsigned long fields[5];
    const char* at = text.c_str();
    for (unsigned long& field : fields) {
        char* end = nullptr;
        field = std::strtoul(at, &end, 16);
        if (end == at || (*end != ',' && *end != '\0'))
            return false;
        at = *end == ',' ? end + 1 : end;
    }
    record = INPUT_RECORD{};
    record.EventType = KEY_EVENT;
    KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    key.bKeyDown = fields[0] != 0;
    key.wRepeatCount = 1;
    key.wVirtualKeyCode = static_cast<WORD>(fields[1]);
    key.wVirtualScanCode = static_cast<WORD>(fields[2]);
    key.uChar.AsciiChar = static_cast<CHAR>(fields[3]);
    key.dwControlKeyState = static_cast<DWORD>(fields[4]);
    return true;
}

std::string Keys(std::istringstream& arguments, HANDLE input)
{
    std::vector<INPUT_RECORD> records;
    std::string text;
    while (arguments >> text) {
        INPUT_RECORD record;
        if (!ParseKey(text, record))
            return "error bad key " + text;
        records.push_back(record);
    }
    DWORD written = 0;
    if (!WriteConsoleInputA(input, records.data(), static_cast<DWORD>(records.size()), &written) || written != records.size())
        return "error WriteConsoleInputA " + std::to_string(GetLastError());
    return "ok";
}

std::string Screen(HANDLE output)
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(output, &info))
        return "error GetConsoleScreenBufferInfo " + std::to_string(GetLastError());
    const SHORT columns = info.dwSize.X;
    const SHORT rows = info.dwSize.Y;
    std::string text = "screen " + std::to_string(columns) + " " + std::to_string(rows) + " " +
                       std::to_string(info.dwCursorPosition.X) + " " + std::to_string(info.dwCursorPosition.Y);
    // One read of the whole buffer: the cells of one moment between two of the program's writes.
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    SMALL_RECT region{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
    if (!ReadConsoleOutputA(output, cells.data(), COORD{columns, rows}, COORD{0, 0}, &region))
        return "error ReadConsoleOutputA " + std::to_string(GetLastError());
    for (std::size_t at = 0; at < cells.size(); ++at) {
        if (at % static_cast<std::size_t>(columns) == 0)
            text += '\n';
        char hex[8];
        std::snprintf(hex, sizeof hex, "%02x%04x", static_cast<unsigned char>(cells[at].Char.AsciiChar),
                      static_cast<unsigned>(cells[at].Attributes));
        text += hex;
    }
    return text;
}

std::string WaitExit(std::istringstream& arguments, HANDLE program)
{
    DWORD milliseconds = 0;
    arguments >> milliseconds;
    if (WaitForSingleObject(program, milliseconds) != WAIT_OBJECT_0)
        return "running";
    DWORD code = 0;
    GetExitCodeProcess(program, &code);
    return "exit " + std::to_string(code);
}

// Ctrl+C and Ctrl+Break reach every process of the console: the driver outlives them and tells
// how the program ended.
BOOL WINAPI KeepRunning(DWORD)
{
    return TRUE;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: console-driver.exe PORT PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    HANDLE input = OpenConsole("CONIN$");
    HANDLE output = OpenConsole("CONOUT$");
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(output, &info)) {
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION itself{};
        std::string commandLine = GetCommandLineA();
        if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                            &itself))
            return 4;
        WaitForSingleObject(itself.hProcess, INFINITE);
        DWORD code = 1;
        GetExitCodeProcess(itself.hProcess, &code);
        return static_cast<int>(code);
    }

    SetConsoleCtrlHandler(KeepRunning, TRUE);
    CConnection connection(static_cast<unsigned short>(std::atoi(argv[1])));
    if (!connection.Open())
        return 3;
    // The program's standard handles are the console itself, wherever the driver's own go.
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = output;
    PROCESS_INFORMATION program{};
    std::string commandLine = CommandLineAfter(1);
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &program)) {
        connection.Write("error CreateProcessA " + std::to_string(GetLastError()) + "\n");
        return 4;
    }
    connection.Write("started\n");

    std::string line;
    while (connection.ReadLine(line)) {
        std::istringstream arguments(line);
        std::string request;
        arguments >> request;
        std::string answer = "error unknown request " + request;
        if (request == "key")
            answer = Keys(arguments, input);
        else if (request == "screen")
            answer = Screen(output);
        else if (request == "wait-exit")
            answer = WaitExit(arguments, program.hProcess);
        connection.Write(answer + "\n");
    }
    TerminateProcess(program.hProcess, 1);
    return 0;
}
