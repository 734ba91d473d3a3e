// The game served over SSH by Debian's sshd with the repository's configuration, to players who
// connect all at once, each in a real terminal of their own whose client sends no locale: each
// gets the introduction box drawn in UTF-8, plays with keys of their own that reach no one else,
// and ends either by Esc, when the session ends with the game's status 0, or by their client being
// killed, which hangs the game up. The server fails the test if any game or session is left.
#include "CSshClient.h"
#include "CSshServer.h"
#include "GameScreen.h"
#include "PollUntil.h"
#include "ProcessInfo.h"
#include "RequireTools.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// More players than sshd lets log in together by default.
constexpr int players = 20;

// What a player does once the court is there, and what their screen shows for it.
struct CPlayerKeys {
    const char* does;
    std::vector<std::string> keys;
    std::function<bool(const CVtScreen&)> shows;
};
const CPlayerKeys playerKeys[] = {
    {"plays on in the cheat mode",
     {},
     [](const CVtScreen& screen) { return ReadStatus(screen).cheat.rfind("cheat on ", 0) == 0 && ShownBox(screen) == nullptr; }},
    {"switches the cheat mode off", {"Tab"}, [](const CVtScreen& screen) { return ReadStatus(screen).cheat == "cheat off  "; }},
    {"opens the help box", {"F1"}, [](const CVtScreen& screen) { return ShownBox(screen) == &helpBox; }},
};

const CPlayerKeys& KeysOf(int player)
{
    return playerKeys[player % std::size(playerKeys)];
}

// Half the players end by Esc, the others vanish: their client is killed.
bool EndsByEsc(int player)
{
    return player % 2 == 0;
}

TEST(OverSsh, PlayersConnectingAtOnceEachGetTheirOwnGameAndLeaveNothingBehind)
{
    if (!RequireTools({"/usr/sbin/sshd", "ssh", "ssh-keygen", "tmux"}))
        return;
    CSshServer server(PADDLE_BINARY);
    CStartSignal start;
    std::vector<std::unique_ptr<CSshClient>> clients;
    for (int player = 0; player < players; ++player)
        clients.push_back(std::make_unique<CSshClient>(server, &start));
    start.Give();

    for (int player = 0; player < players; ++player) {
        SCOPED_TRACE("player " + std::to_string(player));
        CTmux& pane = clients[player]->Pane();
        ASSERT_TRUE(pane.WaitFor([](const CVtScreen& screen) { return ShownBox(screen) == &introBox; }, 20s))
            << pane.Screen().Picture() << "\nsshd's log:\n"
            << server.Log();
        EXPECT_TRUE(ShowsBox(pane.Screen(), introBox));
    }
    ASSERT_EQ(server.Games().size(), static_cast<std::size_t>(players));

    for (auto& client : clients)
        client->Pane().SendKeys({"Space"});
    for (int player = 0; player < players; ++player) {
        SCOPED_TRACE("player " + std::to_string(player));
        CTmux& pane = clients[player]->Pane();
        ASSERT_TRUE(pane.WaitFor([](const CVtScreen& screen) { return ShowsFrame(screen); })) << pane.Screen().Picture();
        pane.SendKeys(KeysOf(player).keys);
    }
    for (int player = 0; player < players; ++player) {
        SCOPED_TRACE("player " + std::to_string(player) + ", who " + KeysOf(player).does);
        CTmux& pane = clients[player]->Pane();
        EXPECT_TRUE(pane.WaitFor(KeysOf(player).shows)) << pane.Screen().Picture();
    }
    // Once every key has acted where it was typed, none has acted anywhere else.
    for (int player = 0; player < players; ++player) {
        SCOPED_TRACE("player " + std::to_string(player) + ", who " + KeysOf(player).does);
        const CVtScreen screen = clients[player]->Pane().Screen();
        EXPECT_TRUE(KeysOf(player).shows(screen)) << screen.Picture();
    }

    for (int player = 0; player < players; ++player) {
        if (EndsByEsc(player)) {
            clients[player]->Pane().SendKeys({"Escape"});
            continue;
        }
        const pid_t client = clients[player]->Pid();
        ASSERT_GT(client, 0) << "player " << player << " has no ssh client to kill";
        kill(client, SIGKILL);
    }
    for (int player = 0; player < players; ++player) {
        SCOPED_TRACE("player " + std::to_string(player));
        CSshClient& client = *clients[player];
        ASSERT_TRUE(PollUntil([&] { return client.ExitStatus().has_value(); })) << client.Pane().Screen().Picture();
        EXPECT_EQ(client.ExitStatus(), EndsByEsc(player) ? 0 : 128 + SIGKILL);
    }
}

}  // namespace

namespace {

class OneOverSsh : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!RequireTools({"/usr/sbin/sshd", "ssh", "ssh-keygen", "tmux"}))
            return;
        server = std::make_unique<CSshServer>(PADDLE_BINARY);
        client = std::make_unique<CSshClient>(*server);
        ASSERT_TRUE(client->Pane().WaitFor([](const CVtScreen& screen) { return ShownBox(screen) == &introBox; }, 20s));
        client->Pane().SendKeys({"Space"});
        ASSERT_TRUE(client->Pane().WaitFor([](const CVtScreen& screen) { return ReadStatus(screen).ballX >= 17; }));
        ASSERT_EQ(server->Games().size(), 1u);
        game = server->Games().front();
    }

    std::unique_ptr<CSshServer> server;
    std::unique_ptr<CSshClient> client;
    pid_t game = 0;
};

}  // namespace

// The game is the session's forced command: no shell could resume it after a stop, so Ctrl+Z
// does nothing visible, the keys act at once, and Esc ends the session with the game's 0.
TEST_F(OneOverSsh, CtrlZUnderTheForcedCommandDoesNothing)
{
    client->Pane().SendKeys({"C-z"});
    client->Pane().SendKeys({"Tab"});
    EXPECT_TRUE(client->Pane().WaitFor([](const CVtScreen& screen) { return ReadStatus(screen).cheat == "cheat off  "; }, 3s))
        << "Tab did not act after Ctrl+Z";
    client->Pane().SendKeys({"Escape"});
    EXPECT_TRUE(PollUntil([&] { return client->ExitStatus().has_value(); }, 10s));
    EXPECT_EQ(client->ExitStatus(), 0);
}

// A player whose client has stopped (its laptop asleep, say) stops answering: the game sends
// next to nothing more, so that nothing piles up for it and the session goes quiet for sshd's
// keep-alive to end it; once the client runs again the game plays on.
TEST_F(OneOverSsh, AStoppedClientsGameGoesQuiet)
{
    const pid_t ssh = client->Pid();
    ASSERT_GT(ssh, 0);
    kill(ssh, SIGSTOP);
    // The game notices within a few frames: its writes stop.
    long long written = ProcessWriteCounts(game).bytes;
    auto writtenAt = std::chrono::steady_clock::now();
    EXPECT_TRUE(PollUntil(
        [&] {
            if (const long long now = ProcessWriteCounts(game).bytes; now != written) {
                written = now;
                writtenAt = std::chrono::steady_clock::now();
            }
            return std::chrono::steady_clock::now() - writtenAt > 1s;
        },
        10s))
        << "the game never stopped writing";
    const long long before = ProcessWriteCounts(game).bytes;
    std::this_thread::sleep_for(5s);  // the quiet spell measured
    const long long during = ProcessWriteCounts(game).bytes - before;
    std::printf("[ FIGURE   ] the game wrote %lld bytes in 5 s to a stopped client\n", during);
    EXPECT_LT(during, 100) << "the game goes on writing to a client that has stopped";
    kill(ssh, SIGCONT);
    client->Pane().SendKeys({"Tab"});
    EXPECT_TRUE(client->Pane().WaitFor([](const CVtScreen& screen) { return ReadStatus(screen).cheat == "cheat off  "; }, 10s))
        << "the game does not play on once the client runs again";
    client->Pane().SendKeys({"Escape"});
    EXPECT_TRUE(PollUntil([&] { return client->ExitStatus().has_value(); }, 10s));
}
