#include "CSshServer.h"

#include "PollUntil.h"
#include "ProcessInfo.h"
#include "Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <pwd.h>
#include <sched.h>
#include <sstream>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

std::string CSshServer::Configuration() const
{
    const std::string& folder = directory.Path();
    // sshd takes the first value it reads of each setting: these, for the test, come before the
    // repository's, which give the rest. Under the system's temporary folder, which anyone may
    // write to, sshd would refuse the keys unless told not to check the folders' modes.
    return "ListenAddress 127.0.0.1:" + std::to_string(port) + "\n" +
           "HostKey " + folder + "/host_key\n" +
           "PidFile " + folder + "/sshd.pid\n" +
           "AuthorizedKeysFile " + folder + "/authorized_keys\n" +
           "StrictModes no\n"
           "UsePAM no\n"
           "ForceCommand " + forcedCommand + "\n" +
           FileText(PADDLE_SSHD_CONFIG);
}

bool CSshServer::Start()
{
    const std::string& folder = directory.Path();
    port = FreePort();
    const std::string configPath = folder + "/sshd_config";
    std::ofstream(configPath) << Configuration();

    // Everything the child needs is made before the fork: after it, only system calls.
    const std::vector<std::string> command{sshd, "-D", "-e", "-f", configPath};
    std::vector<char*> argv = ArgumentVector(command);
    const std::string runFolder = folder + "/run";
    const std::string logFolder = folder + "/log";
    const std::string homeFolder = folder + "/home";
    const passwd* user = getpwuid(geteuid());
    const std::string home = user != nullptr ? user->pw_dir : "/";
    const bool privileged = geteuid() == 0;
    const int log = open((folder + "/sshd.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
    pid = fork();
    if (pid < 0)
        throw std::runtime_error("no process for sshd");
    if (pid == 0) {
        dup2(nothing, STDIN_FILENO);
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        // Unprivileged, sshd needs no /run/sshd and cannot record logins. The home is an empty
        // folder, so that the shell that runs the game for a session runs none of the user's
        // start-up files, which may take their time or write to the terminal.
        if (privileged && (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                           mount(runFolder.c_str(), "/run", nullptr, MS_BIND, nullptr) != 0 ||
                           mount(logFolder.c_str(), "/var/log", nullptr, MS_BIND, nullptr) != 0 ||
                           mount(homeFolder.c_str(), home.c_str(), nullptr, MS_BIND, nullptr) != 0)) {
            constexpr char message[] = "no mount namespace of its own for sshd\n";
            (void)!write(STDERR_FILENO, message, sizeof message - 1);
            _exit(126);
        }
        execv(sshd, argv.data());
        _exit(127);
    }
    close(log);
    close(nothing);

    bool ended = false;
    PollUntil([&] {
        ended = waitpid(pid, nullptr, WNOHANG) == pid;
        return ended || Log().find("Server listening on 127.0.0.1 port") != std::string::npos;
    }, 10s);
    if (!ended && Log().find("Server listening") != std::string::npos)
        return true;
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    pid = -1;
    return false;
}

CSshServer::~CSshServer()
{
    if (pid < 0)
        return;
    std::vector<pid_t> games;
    std::vector<pid_t> sessions;
    const bool clean = PollUntil([&] {
        games = Games();
        sessions = Sessions();
        return games.empty() && sessions.empty();
    }, 10s);
    if (!clean)
        ADD_FAILURE() << "left behind by the sessions: games" << Describe(games) << "\nsessions" << Describe(sessions)
                      << "\nsshd's log:\n" << Log();
    for (const pid_t left : games)
        kill(left, SIGKILL);
    for (const pid_t left : sessions)
        kill(left, SIGKILL);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

std::vector<pid_t> CSshServer::Games() const { return ProcessesStartedAs(forcedCommand); }

std::vector<pid_t> CSshServer::Sessions() const
{
    std::vector<pid_t> sessions = Descendants(pid);
    const std::vector<pid_t> games = Games();
    std::erase_if(sessions, [&](pid_t process) { return std::find(games.begin(), games.end(), process) != games.end(); });
    return sessions;
}

std::string CSshServer::Log() const { return FileText(directory.Path() + "/sshd.log"); }
