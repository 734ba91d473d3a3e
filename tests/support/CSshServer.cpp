#include "CSshServer.h"

#include "CChildProcess.h"
#include "PollUntil.h"
#include "ProcessInfo.h"
#include "Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <pwd.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr char sshd[] = "/usr/sbin/sshd";

// A loopback port nobody listens on now; sshd may still find it taken when it starts.
int FreePort()
{
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int found = 0;
    if (bind(probe, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        found = ntohs(address.sin_port);
    close(probe);
    return found;
}

std::string FileText(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string Describe(const std::vector<pid_t>& pids)
{
    std::string text;
    for (const pid_t pid : pids) {
        text += "\n  " + std::to_string(pid) + ":";
        for (const std::string& argument : ProcessArguments(pid))
            text += " " + argument;
    }
    return text;
}

}  // namespace

CSshServer::CSshServer(const std::string& game) : directory("sshd"), forcedCommand(directory.Path() + "/paddle")
{
    const std::string& folder = directory.Path();
    RunCommand("ssh-keygen -q -t ed25519 -N '' -C paddle-test-host -f " + ShellQuote(folder + "/host_key") +
               " && ssh-keygen -q -t ed25519 -N '' -C paddle-test-user -f " + ShellQuote(UserKey()) + " && cp " +
               ShellQuote(UserKey() + ".pub") + " " + ShellQuote(folder + "/authorized_keys"));
    std::filesystem::create_symlink(game, forcedCommand);
    // The folders that stand for /run, /var/log and the user's home in sshd's mount namespace.
    // sshd refuses a /run/sshd that anyone but its owner may write to.
    std::filesystem::create_directories(folder + "/run/sshd");
    chmod((folder + "/run/sshd").c_str(), 0755);
    std::filesystem::create_directories(folder + "/log");
    std::filesystem::create_directories(folder + "/home");
    // The port found free may be taken by the time sshd binds it: another one then.
    for (int attempt = 0; attempt < 5; ++attempt)
        if (Start())
            return;
    throw std::runtime_error("sshd did not start:\n" + Log());
}

std::string CSshServer::User() const
{
    const passwd* entry = getpwuid(geteuid());
    return entry != nullptr ? entry->pw_name : "";
}

std::vector<std::string> CSshServer::ClientCommand(const std::vector<std::string>& options) const
{
    std::vector<std::string> command{
        "ssh", "-F", "/dev/null", "-o", "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null"};
    command.insert(command.end(), {"-o", "LogLevel=ERROR", "-o", "BatchMode=yes", "-o", "IdentitiesOnly=yes", "-i", UserKey(),
                                   "-p", std::to_string(port)});
    command.insert(command.end(), options.begin(), options.end());
    command.push_back(User() + "@127.0.0.1");
    return command;
}

std::string CSshServer::Configuration() const
{
    const std::string& folder = directory.Path();
    // sshd takes the first value it reads of each setting: these, for the test, come before the
    // repository's, which give the rest. Under the system's temporary folder, which anyone may
    // write to, sshd would refuse the keys unless told not to check the folders' modes.
    const std::vector<std::string> settings{
        "ListenAddress 127.0.0.1:" + std::to_string(port),
        "HostKey " + folder + "/host_key",
        "PidFile " + folder + "/sshd.pid",
        "AuthorizedKeysFile " + folder + "/authorized_keys",
        "StrictModes no",
        "UsePAM no",
        "ForceCommand " + forcedCommand,
    };
    std::string text;
    for (const std::string& setting : settings)
        text += setting + "\n";
    return text + FileText(PADDLE_SSHD_CONFIG);
}

// The command that starts sshd in the foreground, logging to standard error. As root it runs in
// a mount namespace of its own, where the folder's run, log and home stand for /run, /var/log
// and the user's home (a mount namespace needs root; unprivileged, sshd needs no /run/sshd and
// cannot record logins). The empty home keeps the shell that runs the game for a session from
// running the user's start-up files, which may take their time or write to the terminal.
std::vector<std::string> CSshServer::Command(const std::string& configPath) const
{
    const std::vector<std::string> start{sshd, "-D", "-e", "-f", configPath};
    if (geteuid() != 0)
        return start;
    const std::string& folder = directory.Path();
    const passwd* user = getpwuid(geteuid());
    const std::string mounts = "mount --bind \"$1\" /run && mount --bind \"$2\" /var/log && mount --bind \"$3\" \"$4\"";
    std::vector<std::string> command{
        "unshare", "--mount", "--propagation", "private", "sh", "-c", mounts + " && shift 4 && exec \"$@\"", "sh"};
    command.insert(command.end(), {folder + "/run", folder + "/log", folder + "/home", user != nullptr ? user->pw_dir : "/"});
    command.insert(command.end(), start.begin(), start.end());
    return command;
}

bool CSshServer::Start()
{
    port = FreePort();
    const std::string configPath = directory.Path() + "/sshd_config";
    std::ofstream(configPath) << Configuration();
    // unshare and sh each give their process to the next: the process is sshd's.
    sshdProcess = CChildProcess::WithLog(Command(configPath), directory.Path() + "/sshd.log", {});
    bool ended = false;
    const bool listening = PollUntil(
        [&] {
            ended = sshdProcess->Wait(std::chrono::milliseconds(0)).has_value();
            return ended || Log().find("Server listening on 127.0.0.1 port") != std::string::npos;
        },
        10s);
    if (listening && !ended)
        return true;
    sshdProcess.reset();
    return false;
}

CSshServer::~CSshServer()
{
    std::vector<pid_t> games;
    std::vector<pid_t> sessions;
    const bool clean = PollUntil(
        [&] {
            games = Games();
            sessions = Sessions();
            return games.empty() && sessions.empty();
        },
        10s);
    if (!clean)
        ADD_FAILURE() << "left behind by the sessions: games" << Describe(games) << "\nsessions" << Describe(sessions)
                      << "\nsshd's log:\n"
                      << Log();
    for (const pid_t left : games)
        kill(left, SIGKILL);
    for (const pid_t left : sessions)
        kill(left, SIGKILL);
    sshdProcess->End(SIGTERM, 5s);
}

std::vector<pid_t> CSshServer::Games() const
{
    return ProcessesStartedAs(forcedCommand);
}

std::vector<pid_t> CSshServer::Sessions() const
{
    std::vector<pid_t> sessions = Descendants(sshdProcess->Pid());
    const std::vector<pid_t> games = Games();
    std::erase_if(sessions, [&](pid_t process) { return std::find(games.begin(), games.end(), process) != games.end(); });
    return sessions;
}

std::string CSshServer::Log() const
{
    return FileText(directory.Path() + "/sshd.log");
}
