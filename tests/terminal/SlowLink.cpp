// A slow link between a program and the terminal this relay runs in: the program runs on a
// pseudo-terminal of the relay's own, of the same size, and what it writes reaches the terminal at
// RATE bytes a second, while what is typed reaches the program at once. MODE "buffered" takes the
// program's output at once and holds it (as ssh or a network does: every write succeeds, the
// bytes wait far away); "paced" takes it only at the rate, so that the pseudo-terminal's own
// queue fills (as a serial line's does). Once the program has ended and its output has gone
// through, the relay writes the program's exit status, as a shell reports it, to STATUS and exits.
// In MODE "buffered" it writes to LOG, for each piece of output it took at once (a frame of the
// game's), a line with the moment the piece's last byte went through, in milliseconds of the
// monotonic clock.
// Usage: paddle_slow_link RATE MODE STATUS LOG PROGRAM [ARGUMENT...]
#include <pty.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int tickMs = 2;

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

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 6)
        return 2;
    const double rate = std::atof(argv[1]);
    const bool buffered = std::strcmp(argv[2], "buffered") == 0;
    const char* statusPath = argv[3];
    std::FILE* log = std::fopen(argv[4], "w");

    winsize size{};
    ioctl(STDIN_FILENO, TIOCGWINSZ, &size);
    termios found{};
    const bool terminal = tcgetattr(STDIN_FILENO, &found) == 0;
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child < 0)
        return 2;
    if (child == 0) {
        execv(argv[5], argv + 5);
        _exit(127);
    }
    // The keys go to the program as they are typed: this terminal in raw mode.
    if (terminal) {
        termios raw = found;
        cfmakeraw(&raw);
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }

    std::string held;                 // taken from the program, not yet through the link
    std::vector<std::size_t> pieces;  // where each piece taken at once ends in `held`
    double allowance = 0;
    double last = Seconds();
    bool programDone = false;
    for (;;) {
        // What the link may carry: what the rate allows, with little credit saved up while idle.
        const double now = Seconds();
        allowance = std::min(allowance + rate * (now - last), std::max(rate * 0.02, 1.0));
        last = now;
        const auto budget = static_cast<std::size_t>(allowance);
        char bytes[4096];
        const std::size_t want = programDone            ? 0
                                 : buffered             ? sizeof bytes
                                 : budget > held.size() ? std::min(sizeof bytes, budget - held.size())
                                                        : 0;
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {master, static_cast<short>(want > 0 ? POLLIN : 0), 0}};
        poll(fds, 2, tickMs);
        if (fds[0].revents & POLLIN) {
            const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
            if (count > 0)
                WriteAll(master, bytes, static_cast<std::size_t>(count));
        }
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t count = read(master, bytes, want);
            if (count > 0) {
                held.append(bytes, static_cast<std::size_t>(count));
                if (buffered)
                    pieces.push_back(held.size());
            } else if (count == 0 || (errno != EAGAIN && errno != EINTR))
                programDone = true;  // the program, and all it started, closed the terminal
        }
        const auto through = std::min(held.size(), budget);
        if (through > 0) {
            WriteAll(STDOUT_FILENO, held.data(), through);
            held.erase(0, through);
            allowance -= static_cast<double>(through);
            for (std::size_t& end : pieces)
                end -= std::min(end, through);
            while (!pieces.empty() && pieces.front() == 0) {
                pieces.erase(pieces.begin());
                if (log != nullptr)
                    std::fprintf(log, "%.0f\n", Seconds() * 1000);
            }
            if (log != nullptr)
                std::fflush(log);
        }
        if (programDone && held.empty())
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
