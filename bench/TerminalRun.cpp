#include "TerminalRun.h"

#include "ProcessStats.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <ctime>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The game is quiet once no byte has come for this long; it sleeps 50 ms per frame.
constexpr int quietMs = 10;
// Time the game gets beyond its frames before it counts as stuck.
constexpr double slackMs = 10000;

// The benchmark's environment with the terminal and the locale the game is measured in.
std::vector<std::string> GameEnvironment()
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (std::strncmp(*entry, "TERM=", 5) != 0 && std::strncmp(*entry, "LC_ALL=", 7) != 0)
            environment.emplace_back(*entry);
    environment.emplace_back("TERM=xterm-256color");
    environment.emplace_back("LC_ALL=C.UTF-8");
    return environment;
}

// Whether the screen shows every cell that `expected` has written.
bool Shows(const CVtScreen& screen, const CVtScreen& expected)
{
    for (int y = 0; y < expected.Rows(); ++y)
        for (int x = 0; x < expected.Columns(); ++x)
            if (expected.At(x, y).written && !(screen.At(x, y) == expected.At(x, y)))
                return false;
    return true;
}

void Send(int fd, const char* bytes)
{
    while (write(fd, bytes, std::strlen(bytes)) < 0 && errno == EINTR) {
    }
}

double CpuUs(clockid_t clock)
{
    timespec used{};
    clock_gettime(clock, &used);
    return static_cast<double>(used.tv_sec) * 1e6 + static_cast<double>(used.tv_nsec) / 1e3;
}

}  // namespace

CTerminalRun RunInTerminal(const std::string& program, int frames, const CVtScreen& intro, double escDelayMs)
{
    CTerminalRun run;
    std::vector<std::string> environment = GameEnvironment();
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};

    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    int master = -1;
    const double start = NowMs();
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) {
        run.failure = "no pseudo-terminal";
        return run;
    }
    if (child == 0) {
        execve(argv[0], argv, envp.data());
        _exit(127);
    }
    clockid_t cpuClock{};
    clock_getcpuclockid(child, &cpuClock);

    enum class EPhase { introBox, play, pressing, ending } phase = EPhase::introBox;
    CVtScreen screen(80, 25);
    std::optional<CTerminalFrame> arriving;
    CWriteCounts counted;
    double cpuCounted = 0;
    double escAt = 0;  // pressing: when Esc goes
    double escSent = 0;
    const double deadline = start + 50.0 * frames + escDelayMs + slackMs;
    for (;;) {
        const double now = NowMs();
        if (now > deadline) {
            run.failure = phase == EPhase::introBox ? "the introduction box never appeared" : "the game did not end";
            kill(child, SIGKILL);
            break;
        }
        if (phase == EPhase::pressing && now >= escAt) {
            Send(master, "\x1b");
            escSent = NowMs();
            phase = EPhase::ending;
        }
        int timeoutMs = arriving ? quietMs : static_cast<int>(deadline - now) + 1;
        if (phase == EPhase::pressing)
            timeoutMs = std::min(timeoutMs, static_cast<int>(std::ceil(escAt - now)));
        pollfd output{master, POLLIN, 0};
        const int ready = poll(&output, 1, timeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready > 0) {
            char bytes[4096];
            const ssize_t count = read(master, bytes, sizeof bytes);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0) {
                // The game has ended and closed the terminal.
                if (phase == EPhase::ending)
                    run.escToEndMs = NowMs() - escSent;
                break;
            }
            const double at = NowMs() - start;
            if (!arriving)
                arriving = CTerminalFrame{at, {}, 0, 0, 0};
            arriving->bytes.append(bytes, static_cast<std::size_t>(count));
            // Each request is answered at once, as a terminal that keeps up does, and counted
            // apart from what the frame draws.
            for (std::size_t found; (found = arriving->bytes.find(positionRequest)) != std::string::npos;) {
                arriving->bytes.erase(found, positionRequest.size());
                ++arriving->requests;
                Send(master, "\x1b[1;1R");
            }
            if (phase == EPhase::introBox && run.introMs < 0) {
                screen.Feed(std::string_view(bytes, static_cast<std::size_t>(count)));
                if (Shows(screen, intro))
                    run.introMs = at;
            }
            continue;
        }
        if (!arriving)
            continue;
        // The game has gone quiet, asleep or waiting for a key: the frame is complete, and
        // its write() calls and CPU time are counted up to here.
        const CWriteCounts counts = ProcessWriteCounts(child);
        const double cpu = CpuUs(cpuClock);
        arriving->writes = counts.calls - counted.calls;
        arriving->cpuUs = cpu - cpuCounted;
        counted = counts;
        cpuCounted = cpu;
        run.frames.push_back(std::move(*arriving));
        arriving.reset();
        if (phase == EPhase::introBox && run.introMs >= 0) {
            Send(master, " ");
            phase = EPhase::play;
        } else if (phase == EPhase::play && static_cast<int>(run.frames.size()) > frames) {
            escAt = NowMs() + escDelayMs;
            phase = EPhase::pressing;
        }
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    close(master);
    run.cpuMs = (static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3);
    run.maxRssKb = usage.ru_maxrss;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (run.failure.empty() && phase != EPhase::ending)
        run.failure = "the game ended by itself, with exit code " + std::to_string(run.exitCode);
    return run;
}
