/*
 * Starts a program on a pseudo-terminal and collects what it writes in a thread. The constructor
 * chooses the descriptors, starts the program, gives up its own hold on the terminal side and only
 * then starts the reader. The reader appends to `output` and answers position requests until it is
 * told to stop, the master is closed or the terminal is drained. The lock guards the output, the
 * flags and the closing of the master.
 */
#include "CPtyProcess.h"

#include "PollUntil.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

CPtyProcess::CPtyProcess(const std::vector<std::string>& command, const COptions& options)
    : terminal(options.columns, options.rows)
{
    const int slave = terminal.Slave();
    // Taken before the program starts, so that a test can compare them with the modes it leaves.
    tcgetattr(terminal.Master(), &modesAtStart);

    const int nothing = open("/dev/null", O_RDWR | O_CLOEXEC);
    const int outputFile = options.standardOutput.empty()
                               ? -1
                               : open(options.standardOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int inputAndError = options.noTerminal ? nothing : slave;
    CChildProcess::COptions child;
    // Standard output: the file, the terminal, or none at all.
    int standardOutput = outputFile >= 0 ? outputFile : inputAndError;
    // This comes last, so a closed standard output wins over a file named for it.
    if (options.standardOutputClosed)
        standardOutput = -1;
    child.descriptors = {inputAndError, standardOutput, inputAndError};
    child.environment = options.environment;
    child.session = true;
    child.controllingTerminal = options.noTerminal ? -1 : slave;
    child.ignoredSignals = options.ignoredSignals;
    startedAt = std::chrono::steady_clock::now();
    program = std::make_unique<CChildProcess>(command, child);
    if (outputFile >= 0)
        close(outputFile);
    close(nothing);
    // Only the program holds the terminal side now.
    terminal.CloseSlave();
    reader = std::thread([this] { ReadOutput(); });
}

CPtyProcess::~CPtyProcess()
{
    // The program ends first, while the reader still runs; the lock is let go before the join,
    // because the reader needs it to see `stopping`.
    program->End();
    {
        const std::lock_guard<std::mutex> held(lock);
        stopping = true;
    }
    reader.join();
}

void CPtyProcess::ReadOutput()
{
    for (;;) {
        bool paused = false;
        {
            const std::lock_guard<std::mutex> held(lock);
            if (stopping || terminal.Master() < 0 || drained)
                return;
            paused = !reading;
        }
        if (paused) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        pollfd ready{terminal.Master(), POLLIN, 0};
        // The wait is outside the lock, so other calls are not held up by it, and lasts at most 20
        // ms, so that a stop, pause or hang-up is soon noticed.
        if (poll(&ready, 1, 20) <= 0)
            continue;
        const std::lock_guard<std::mutex> held(lock);
        char bytes[4096];
        // HangUp may have closed the master since the poll, so it is checked again under the lock.
        const ssize_t count = terminal.Master() >= 0 ? read(terminal.Master(), bytes, sizeof bytes) : 0;
        if (count > 0) {
            // A request is four bytes and may come in two reads. With 10 bytes held the search
            // starts at 7: a request whose first three bytes are there is found, while one that
            // ended with the tenth byte began at 6 and is not answered twice.
            const std::size_t from = output.size() < 3 ? 0 : output.size() - 3;
            output.append(bytes, static_cast<std::size_t>(count));
            AnswerPositionRequests(from);
        } else if (count == 0 || (errno != EINTR && errno != EAGAIN))
            drained = true;  // the program and whatever it started have closed the terminal
    }
}

// As a terminal does, once it has shown everything before the request.
void CPtyProcess::AnswerPositionRequests(std::size_t from) const
{
    constexpr std::string_view request = CPseudoTerminal::positionRequest;
    for (std::size_t at = output.find(request, from); at != std::string::npos; at = output.find(request, at + 1))
        Type(CPseudoTerminal::positionAnswer);
}

void CPtyProcess::Type(std::string_view bytes) const
{
    // Takes no lock: the reader calls this while it holds the lock, which is not recursive.
    terminal.Type(bytes);
}

void CPtyProcess::SetReading(bool on)
{
    const std::lock_guard<std::mutex> held(lock);
    reading = on;
}

void CPtyProcess::Resize(int columns, int rows) const
{
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(terminal.Master(), TIOCSWINSZ, &size);
}

void CPtyProcess::HangUp()
{
    const std::lock_guard<std::mutex> held(lock);
    terminal.CloseMaster();
}

std::string CPtyProcess::Output() const
{
    const std::lock_guard<std::mutex> held(lock);
    return output;
}

CVtScreen CPtyProcess::Screen(int columns, int rows) const
{
    CVtScreen screen(columns, rows);
    screen.Feed(Output());
    return screen;
}

std::size_t CPtyProcess::Unread() const
{
    const std::lock_guard<std::mutex> held(lock);
    int count = 0;
    return terminal.Master() >= 0 && ioctl(terminal.Master(), FIONREAD, &count) == 0 ? static_cast<std::size_t>(count) : 0;
}

std::optional<int> CPtyProcess::Wait(std::chrono::milliseconds timeout)
{
    const std::optional<int> status = program->Wait(timeout);
    if (!status)
        return status;
    // What the program wrote last is read before its end is reported.
    PollUntil(
        [this] {
            const std::lock_guard<std::mutex> held(lock);
            // A paused reader or a closed master would not drain; the two seconds bound the wait
            // where another process still holds the terminal open.
            return drained || !reading || terminal.Master() < 0;
        },
        std::chrono::seconds(2));
    return status;
}

// A pseudo-terminal's master side reports the modes of the terminal side.
termios CPtyProcess::Modes() const
{
    const std::lock_guard<std::mutex> held(lock);
    termios modes{};
    if (terminal.Master() >= 0)
        tcgetattr(terminal.Master(), &modes);
    return modes;
}

std::string ModesText(const termios& modes)
{
    // Four 32-bit values need at most 32 hex digits, three colons and the final zero: 36
    // characters.
    char text[64];
    std::snprintf(text, sizeof text, "%x:%x:%x:%x", static_cast<unsigned>(modes.c_iflag), static_cast<unsigned>(modes.c_oflag),
                  static_cast<unsigned>(modes.c_cflag), static_cast<unsigned>(modes.c_lflag));
    std::string all = text;
    for (const cc_t value : modes.c_cc) {
        std::snprintf(text, sizeof text, ":%x", static_cast<unsigned>(value));
        all += text;
    }
    return all;
}
