#pragma once

#include "CChildProcess.h"
#include "CScratchDirectory.h"

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

// Debian's sshd serving the game as the repository's configuration (doc/paddle_sshd_config) has
// it, on a free loopback port of its own, for tests of players who connect over SSH. It has a
// folder of its own with its own host key, a user key that logs in as the user running the test,
// and the configuration with the port, the keys and the game's path filled in. Nothing of the
// system's is started or changed: run as root, sshd sees its own /run (where it needs /run/sshd),
// its own /var/log (where it records logins) and an empty home for the user, in a mount
// namespace of its own.
//
// The object starts sshd by its process id and stops it in its destructor, after checking that
// no session and no game it served is left; a test fails on any that is.
class CSshServer {
public:
    // Serves `game`, a program's absolute path.
    explicit CSshServer(const std::string& game);
    ~CSshServer();
    CSshServer(const CSshServer&) = delete;
    CSshServer& operator=(const CSshServer&) = delete;

    int Port() const { return port; }
    std::string User() const;
    // The private key that logs in as User().
    std::string UserKey() const { return directory.Path() + "/user_key"; }
    // The ssh client's command that logs in with that key, with `options` before the host (-T: no
    // terminal for the session, say). It reads none of the machine's or the user's ssh settings,
    // trusts the server's host key without a word, and never asks for a password.
    std::vector<std::string> ClientCommand(const std::vector<std::string>& options = {}) const;

    // The processes of the game started for sessions, however they were left; the sshd processes
    // that serve sessions (every process below the listener but the games).
    std::vector<pid_t> Games() const;
    std::vector<pid_t> Sessions() const;
    // What sshd has logged, for a failure message.
    std::string Log() const;

private:
    bool Start();
    std::string Configuration() const;
    std::vector<std::string> Command(const std::string& configPath) const;

    CScratchDirectory directory;
    // The game as sessions start it: a link to it in the folder, a name no other process has.
    std::string forcedCommand;
    int port = 0;
    std::unique_ptr<CChildProcess> sshdProcess;
};
