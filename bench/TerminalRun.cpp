#include "TerminalRun.h"

#include "CChildProcess.h"
#include "CPseudoTerminal.h"
#include "ProcessInfo.h"
#include "Statistics.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <ctime>
#include <optional>
#include <poll.h>
#include <string_view>
#include <unistd.h>

namespace {

// The game is quiet once no byte has come for this long; it sleeps 50 ms per frame.
constexpr int quietMs = 10;
// Time the game gets beyond its frames before it counts as stuck.
constexpr double slackMs = 10000;
// Time the game gets to end once it has closed the terminal.
constexpr auto endGrace = std::chrono::seconds(10);

// Whether the screen shows every cell that `expected` has written: its character and colours, a
// blank its background alone (ncurses writes spaces where the game's console erases).
bool Shows(const CVtScreen& screen, const CVtScreen& expected)
{
    for (int y = 0; y < expected.Rows(); ++y)
        for (int x = 0; x < expected.Columns(); ++x) {
            const CVtScreen::CCell& want = expected.At(x, y);
            const CVtScreen::CCell& shown = screen.At(x, y);
            if (want.written && (shown.character != want.character || shown.background != want.background ||
                                 (want.character != U' ' && shown.foreground != want.foreground)))
                return false;
        }
    return true;
}

}  // namespace

CTerminalRun RunInTerminal(const std::vector<std::string>& command, int frames, const CVtScreen& intro, double escDelayMs)
{
    CTerminalRun run;
    CPseudoTerminal terminal(80, 25);
    const int master = terminal.Master();
    // The game leads a session of its own on the terminal, as a login shell would.
    CChildProcess::COptions options;
    options.descriptors = {terminal.Slave(), terminal.Slave(), terminal.Slave()};
    options.environment = {"TERM=xterm-256color", "LC_ALL=C.UTF-8"};
    options.session = true;
    options.controllingTerminal = terminal.Slave();
    const double start = NowMs();
    CChildProcess game(command, options);
    terminal.CloseSlave();
    clockid_t cpuClock{};
    clock_getcpuclockid(game.Pid(), &cpuClock);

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
            break;
        }
        if (phase == EPhase::pressing && now >= escAt) {
            terminal.Type("\x1b");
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
            constexpr std::string_view request = CPseudoTerminal::positionRequest;
            for (std::size_t found; (found = arriving->bytes.find(request)) != std::string::npos;) {
                arriving->bytes.erase(found, request.size());
                ++arriving->requests;
                terminal.Type(CPseudoTerminal::positionAnswer);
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
        const CWriteCounts counts = ProcessWriteCounts(game.Pid());
        const double cpu = ClockUs(cpuClock);
        arriving->writes = counts.calls - counted.calls;
        arriving->cpuUs = cpu - cpuCounted;
        counted = counts;
        cpuCounted = cpu;
        run.frames.push_back(std::move(*arriving));
        arriving.reset();
        if (phase == EPhase::introBox && run.introMs >= 0) {
            terminal.Type(" ");
            phase = EPhase::play;
        } else if (phase == EPhase::play && static_cast<int>(run.frames.size()) > frames) {
            escAt = NowMs() + escDelayMs;
            phase = EPhase::pressing;
        }
    }
    // The game that has closed the terminal is waited for; one that is stuck is killed.
    run.exitCode = game.End(0, run.failure.empty() ? endGrace : std::chrono::seconds(0));
    const rusage& usage = game.Usage();
    run.cpuMs = (static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3);
    run.maxRssKb = usage.ru_maxrss;
    if (run.failure.empty() && phase != EPhase::ending)
        run.failure = "the game ended by itself, with exit code " + std::to_string(run.exitCode);
    return run;
}
