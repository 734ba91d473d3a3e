// What serving the game over SSH costs: Debian's sshd with the repository's configuration on a
// loopback port (CSshServer), and PLAYERS ssh clients, each in a tmux pane of its own, that
// connect in the same moment. It measures how soon each player's terminal shows the
// introduction box, closes every box with Space, lets the cheat mode play SECONDS, and reads the
// CPU time and memory of each game and of the sshd processes of each session from /proc; then
// every player presses Esc, and every session must end with the game's status 0. The time to the
// introduction box is the connection's, the login's, the start-up of the account's shell (which
// runs the game), then the game's own; when each game started tells them apart.
//
// Usage: paddle_ssh_bench [PLAYERS [SECONDS]]   (50 players and 10 seconds unless given)
#include "CSshClient.h"
#include "CSshServer.h"
#include "GameScreen.h"
#include "PollUntil.h"
#include "ProcessInfo.h"
#include "Shell.h"
#include "Statistics.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct CUsage {
    double cpuNs = 0;
    double residentKib = 0;
    double proportionalKib = 0;
};

// The CPU time the processes have used so far, and the memory they hold now, summed.
CUsage Usage(const std::vector<pid_t>& pids)
{
    CUsage usage;
    for (const pid_t pid : pids) {
        usage.cpuNs += static_cast<double>(CpuNanoseconds(pid));
        usage.residentKib += static_cast<double>(ResidentKib(pid));
        usage.proportionalKib += static_cast<double>(ProportionalKib(pid));
    }
    return usage;
}

std::string FileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Whether the bytes show the whole introduction box: its title and every line of it, each
// written in one piece.
bool ShowsIntroBox(const std::string& bytes)
{
    bool shown = bytes.find(introBox.title) != std::string::npos;
    for (const CBoxLine& line : introBox.lines)
        shown = shown && bytes.find(line.text) != std::string::npos;
    return shown;
}

// When each process started, in milliseconds after `sinceBootMs`, to the kernel's clock tick.
std::vector<double> GameStarts(const std::vector<pid_t>& pids, double sinceBootMs)
{
    std::vector<double> starts;
    const double tickMs = 1e3 / static_cast<double>(sysconf(_SC_CLK_TCK));
    for (const pid_t pid : pids)
        starts.push_back(static_cast<double>(ProcessStatNumber(pid, 22)) * tickMs - sinceBootMs);
    return starts;
}

void PrintTimes(const char* what, const std::vector<double>& ms)
{
    std::printf("%-36s median %5.0f ms, 95th percentile %5.0f ms, max %5.0f ms\n", what, Median(ms), Percentile(ms, 0.95),
                Maximum(ms));
}

void PrintPerPlayer(const char* what, const CUsage& before, const CUsage& after, int players, double seconds)
{
    const double share = (after.cpuNs - before.cpuNs) / 1e9 / seconds / players * 100;
    std::printf("%-28s %8.3f %% of a core %8.2f MiB resident %8.2f MiB proportional\n", what, share,
                after.residentKib / players / 1024, after.proportionalKib / players / 1024);
}

}  // namespace

int main(int argc, char* argv[])
{
    const int players = argc > 1 ? std::atoi(argv[1]) : 50;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 10;
    CSshServer server(PADDLE_BINARY);
    CStartSignal start;
    std::vector<std::unique_ptr<CSshClient>> clients;
    std::vector<std::string> received;
    for (int player = 0; player < players; ++player) {
        clients.push_back(std::make_unique<CSshClient>(server, &start));
        received.push_back(start.Path() + "." + std::to_string(player));
        // What reaches the player's terminal, copied to a file as it comes: watching it costs
        // far less than reading the pane back, which would slow down what is measured.
        RunCommand("tmux -L " + clients.back()->Pane().Name() + " pipe-pane -o " +
                   ShellQuote("cat > " + ShellQuote(received.back())));
    }

    // Each terminal watched by a thread of its own, so that the times do not wait on the others'.
    std::vector<double> introMs(static_cast<std::size_t>(players), -1);
    std::vector<std::thread> watchers;
    const double startedMs = NowMs();
    const double startedBootMs = ClockUs(CLOCK_BOOTTIME) / 1e3;
    start.Give();
    for (int player = 0; player < players; ++player)
        watchers.emplace_back([&, player] {
            const std::string& path = received[static_cast<std::size_t>(player)];
            if (PollUntil([&] { return ShowsIntroBox(FileText(path)); }, 60s))
                introMs[static_cast<std::size_t>(player)] = NowMs() - startedMs;
        });
    for (std::thread& watcher : watchers)
        watcher.join();
    std::vector<double> shown;
    for (const double ms : introMs)
        if (ms >= 0)
            shown.push_back(ms);
    std::printf("%d players connecting at once: %zu shown the introduction box, %zu not\n", players, shown.size(),
                introMs.size() - shown.size());
    PrintTimes("each game's process started after", GameStarts(server.Games(), startedBootMs));
    PrintTimes("the introduction box shown after", shown);

    for (auto& client : clients)
        client->Pane().SendKeys({"Space"});
    PollUntil(
        [&] {
            for (auto& client : clients)
                if (ReadStatus(client->Pane().Screen()).ballX < 0)
                    return false;
            return true;
        },
        20s);
    const std::vector<pid_t> games = server.Games();
    const std::vector<pid_t> sessions = server.Sessions();
    const CUsage gamesBefore = Usage(games);
    const CUsage sessionsBefore = Usage(sessions);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const CUsage gamesAfter = Usage(games);
    const CUsage sessionsAfter = Usage(sessions);
    std::printf("over %.0f s of play, %zu games, %zu sshd processes of sessions, per player:\n", seconds, games.size(),
                sessions.size());
    PrintPerPlayer("the game", gamesBefore, gamesAfter, players, seconds);
    PrintPerPlayer("the session's sshd processes", sessionsBefore, sessionsAfter, players, seconds);

    for (auto& client : clients)
        client->Pane().SendKeys({"Escape"});
    int ended = 0;
    for (auto& client : clients)
        if (PollUntil([&] { return client->ExitStatus().has_value(); }) && client->ExitStatus() == 0)
            ++ended;
    std::printf("%d of %d sessions ended by Esc with the game's status 0\n", ended, players);
    return ended == players && static_cast<int>(shown.size()) == players ? 0 : 1;
}
