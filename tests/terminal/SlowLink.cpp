// A slow link between a program and the terminal this relay runs in: the program runs on a
// pseudo-terminal of the relay's own, of the same size, and what it writes reaches the terminal at
// RATE bytes a second, while what is typed reaches the program at once. MODE "buffered" takes the
// program's output at once and holds it (as ssh or a network does: every write succeeds, the
// bytes wait far away); "paced" takes it only at the rate, so that the pseudo-terminal's own
// queue fills (as a serial line's does). Once the program has ended and its output has gone
// through, the relay writes the program's exit status, as a shell reports it, to STATUS and exits.
//
// --delay MS: each way, what the rate lets through and what is typed cross MS milliseconds after
// (a far link). --answers never: the terminal's answers to cursor position requests never reach
// the program; --answers wrong: they reach it with another final byte, answering no position.
// SIGUSR1 starts and ends a spell of answers thrown away (a session detached: its requests reach
// nobody); SIGUSR2 one of output held back (a terminal that has stopped reading: its requests wait
// too, and are answered once it reads again).
//
// It writes to LOG, in milliseconds of the monotonic clock, a line "frame MS BYTES" for each piece
// of output it took at once in MODE "buffered" (a write of the program's), once its last byte has
// reached the terminal, and a line "answer MS" for each answer it hands the program.
// Usage: paddle_slow_link [--delay MS] [--answers never|wrong] RATE MODE STATUS LOG PROGRAM [ARGUMENT...]
#include <pty.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <poll.h>
#include <regex>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int tickMs = 2;

volatile std::sig_atomic_t answersThrownAway = 0;
volatile std::sig_atomic_t outputHeld = 0;

double Seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool WriteAll(int fd, const char* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Bytes on their way across, due at the far end at `at`; `pieces` the sizes of the program's
// writes whose last byte they carry.
struct CCrossing {
    double at;
    std::string bytes;
    std::vector<std::size_t> pieces;
};

}  // namespace

int main(int argc, char** argv)
{
    double delay = 0;
    std::string answers = "right";
    int first = 1;
    for (; first + 1 < argc && std::strncmp(argv[first], "--", 2) == 0; first += 2) {
        if (std::strcmp(argv[first], "--delay") == 0)
            delay = std::atof(argv[first + 1]) / 1000;
        else if (std::strcmp(argv[first], "--answers") == 0)
            answers = argv[first + 1];
        else
            return 2;
    }
    if (argc - first < 5)
        return 2;
    const double rate = std::atof(argv[first]);
    const bool buffered = std::strcmp(argv[first + 1], "buffered") == 0;
    const char* statusPath = argv[first + 2];
    std::FILE* log = std::fopen(argv[first + 3], "w");
    char** program = argv + first + 4;

    winsize size{};
    ioctl(STDIN_FILENO, TIOCGWINSZ, &size);
    termios found{};
    const bool terminal = tcgetattr(STDIN_FILENO, &found) == 0;
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child < 0)
        return 2;
    if (child == 0) {
        execv(program[0], program);
        _exit(127);
    }
    // The keys go to the program as they are typed: this terminal in raw mode.
    if (terminal) {
        termios raw = found;
        cfmakeraw(&raw);
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    struct sigaction toggle {};
    toggle.sa_handler = [](int signal) {
        if (signal == SIGUSR1)
            answersThrownAway = !answersThrownAway;
        else
            outputHeld = !outputHeld;
    };
    sigaction(SIGUSR1, &toggle, nullptr);
    sigaction(SIGUSR2, &toggle, nullptr);

    // A terminal's answer to a cursor position request, as tmux sends it.
    const std::regex answer("\x1b\\[[0-9]+;[0-9]+R");
    std::string held;                // taken from the program, not yet let through by the rate
    std::deque<std::size_t> pieces;  // the size of each piece taken at once, in `held` or partly
    std::size_t frontThrough = 0;    // bytes of the first piece already let through
    std::deque<CCrossing> out;       // on the way to the terminal
    std::deque<CCrossing> in;        // on the way to the program
    double allowance = 0;
    double last = Seconds();
    bool programDone = false;
    for (;;) {
        // What the link may carry: what the rate allows, with little credit saved up while idle.
        const double now = Seconds();
        if (!outputHeld)
            allowance = std::min(allowance + rate * (now - last), std::max(rate * 0.02, 1.0));
        last = now;
        const std::size_t budget = outputHeld ? 0 : static_cast<std::size_t>(allowance);
        char bytes[4096];
        const std::size_t want = programDone            ? 0
                                 : buffered             ? sizeof bytes
                                 : budget > held.size() ? std::min(sizeof bytes, budget - held.size())
                                                        : 0;
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {master, static_cast<short>(want > 0 ? POLLIN : 0), 0}};
        poll(fds, 2, tickMs);
        if (fds[0].revents & POLLIN) {
            const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
            if (count > 0) {
                std::string typed(bytes, static_cast<std::size_t>(count));
                if (answers == "never" || answersThrownAway)
                    typed = std::regex_replace(typed, answer, "");
                else if (answers == "wrong")
                    for (std::sregex_iterator match(typed.begin(), typed.end(), answer), end; match != end; ++match)
                        typed[static_cast<std::size_t>(match->position() + match->length() - 1)] = 'r';
                if (!typed.empty())
                    in.push_back({now + delay, typed, {}});
            }
        }
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t count = read(master, bytes, want);
            if (count > 0) {
                held.append(bytes, static_cast<std::size_t>(count));
                if (buffered)
                    pieces.push_back(static_cast<std::size_t>(count));
            } else if (count == 0 || (errno != EAGAIN && errno != EINTR))
                programDone = true;  // the program, and all it started, closed the terminal
        }
        if (const auto through = std::min(held.size(), budget); through > 0) {
            CCrossing crossing{now + delay, held.substr(0, through), {}};
            held.erase(0, through);
            allowance -= static_cast<double>(through);
            for (std::size_t left = through; left > 0 && !pieces.empty();) {
                const std::size_t taken = std::min(left, pieces.front() - frontThrough);
                left -= taken;
                frontThrough += taken;
                if (frontThrough == pieces.front()) {
                    crossing.pieces.push_back(pieces.front());
                    pieces.pop_front();
                    frontThrough = 0;
                }
            }
            out.push_back(std::move(crossing));
        }
        for (; !out.empty() && out.front().at <= Seconds(); out.pop_front()) {
            WriteAll(STDOUT_FILENO, out.front().bytes.data(), out.front().bytes.size());
            for (std::size_t piece : out.front().pieces)
                if (log != nullptr)
                    std::fprintf(log, "frame %.0f %zu\n", Seconds() * 1000, piece);
        }
        for (; !in.empty() && in.front().at <= Seconds(); in.pop_front()) {
            WriteAll(master, in.front().bytes.data(), in.front().bytes.size());
            const std::string& typed = in.front().bytes;
            for (std::sregex_iterator match(typed.begin(), typed.end(), answer), end; match != end; ++match)
                if (log != nullptr)
                    std::fprintf(log, "answer %.0f\n", Seconds() * 1000);
        }
        if (log != nullptr)
            std::fflush(log);
        if (programDone && held.empty() && out.empty())
            break;
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (terminal)
        tcsetattr(STDIN_FILENO, TCSANOW, &found);
    if (std::FILE* file = std::fopen(statusPath, "w")) {
        std::fprintf(file, "%d", WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status));
        std::fclose(file);
    }
    pause();  // the pane stays open for the test to read
    return 0;
}
