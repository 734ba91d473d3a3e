#pragma once

#include "CScratchDirectory.h"
#include "CSshServer.h"
#include "CTmux.h"

#include <optional>
#include <string>
#include <sys/types.h>

// What many clients wait for, to connect in the same moment: a named pipe, whose opening for
// reading waits until someone has it open for writing. Given, it stays open for writing until
// the object ends, so that a client that comes to it later goes on at once.
class CStartSignal {
public:
    CStartSignal();
    ~CStartSignal();
    CStartSignal(const CStartSignal&) = delete;
    CStartSignal& operator=(const CStartSignal&) = delete;

    const std::string& Path() const { return path; }
    void Give();

private:
    CScratchDirectory directory;
    std::string path;
    int writer = -1;
};

// A player's ssh client in a tmux pane of its own, logged in to a CSshServer: a real terminal at
// the far end of a real SSH connection, whose screen the tests read back and whose keys they
// type. It reads none of the machine's or the user's ssh settings, so that, as most clients do,
// it sends TERM and no locale. A shell in the pane records how the client ended.
class CSshClient {
public:
    // The client connects at once, or once the signal is given.
    explicit CSshClient(const CSshServer& server, const CStartSignal* start = nullptr, int columns = 80, int rows = 25);

    CTmux& Pane() { return pane; }
    // The ssh client's process id; 0 once it has ended.
    pid_t Pid();
    // The client's exit status as the shell reports it, once it has ended: the game's, when the
    // game ended the session; 128 + n when signal n ended the client.
    std::optional<int> ExitStatus() const;

private:
    CScratchDirectory directory;  // declared first: removed after the tmux server has ended
    CTmux pane;
};
