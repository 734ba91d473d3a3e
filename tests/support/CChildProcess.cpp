#include "CChildProcess.h"

#include "Shell.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

std::string EntryName(const std::string& entry)
{
    return entry.substr(0, entry.find('=') + 1);
}

// The test's environment with the added entries in place of those of the same name.
std::vector<std::string> Environment(const std::vector<std::string>& added)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        bool replaced = false;
        for (const std::string& own : added)
            replaced = replaced || std::strncmp(*entry, EntryName(own).c_str(), EntryName(own).size()) == 0;
        if (!replaced)
            environment.emplace_back(*entry);
    }
    environment.insert(environment.end(), added.begin(), added.end());
    return environment;
}

// The program's path: a name with no slash is looked up in the PATH the program gets. A name
// found nowhere stays as it is, and the program's start fails.
std::string ProgramPath(const std::string& name, const std::vector<std::string>& environment)
{
    if (name.find('/') != std::string::npos)
        return name;
    std::string path;
    for (const std::string& entry : environment)
        if (entry.rfind("PATH=", 0) == 0)
            path = entry.substr(5);
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find(':', start), path.size());
        const std::string directory = end > start ? path.substr(start, end - start) : ".";
        const std::string candidate = directory + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return name;
}

// What the child does between fork and exec: system calls only, on what the parent made.
[[noreturn]] void StartProgram(pid_t parent, const CChildProcess::COptions& options, const char* path, char* const* argv,
                               char* const* envp, int* moved)
{
    if (options.session)
        setsid();
    else
        setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(127);  // the test process ended before the line above
    if (options.session && options.controllingTerminal >= 0)
        ioctl(options.controllingTerminal, TIOCSCTTY, 0);
    // Each descriptor is moved out of the way first, so that none is overwritten before it has
    // been placed.
    const int count = static_cast<int>(options.descriptors.size());
    for (int i = 0; i < count; ++i) {
        const int descriptor = options.descriptors[static_cast<std::size_t>(i)];
        moved[i] = descriptor >= 0 ? fcntl(descriptor, F_DUPFD, count) : -1;
    }
    for (int i = 0; i < count; ++i) {
        if (moved[i] >= 0)
            dup2(moved[i], i);
        else
            close(i);
    }
    close_range(static_cast<unsigned>(count), ~0u, 0);
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        sigaction(signal, &action, nullptr);
    action.sa_handler = SIG_IGN;
    for (const int signal : options.ignoredSignals)
        sigaction(signal, &action, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (!options.directory.empty() && chdir(options.directory.c_str()) != 0)
        _exit(127);
    execve(path, argv, envp);
    _exit(127);
}

int ShellStatus(int raw)
{
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

}  // namespace

CChildProcess::CChildProcess(const std::vector<std::string>& command, const COptions& options)
{
    const std::vector<std::string> environment = Environment(options.environment);
    const std::string path = ProgramPath(command.at(0), environment);
    std::vector<char*> argv = ArgumentVector(command);
    std::vector<char*> envp = ArgumentVector(environment);
    std::vector<int> moved(options.descriptors.size());
    const pid_t parent = getpid();
    pid = fork();
    if (pid < 0)
        throw std::runtime_error("no process for " + command.front() + ": " + std::strerror(errno));
    if (pid == 0)
        StartProgram(parent, options, path.c_str(), argv.data(), envp.data(), moved.data());
    // The group is made on both sides, so that it is there whichever side comes first. A session
    // the child can make only itself, while it leads no group.
    if (!options.session)
        setpgid(pid, pid);
}

CChildProcess::~CChildProcess()
{
    End();
}

std::unique_ptr<CChildProcess> CChildProcess::WithLog(const std::vector<std::string>& command, const std::string& log,
                                                      COptions options)
{
    const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int output = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    options.descriptors.insert(options.descriptors.begin(), {nothing, output, output});
    auto program = std::make_unique<CChildProcess>(command, options);
    close(output);
    close(nothing);
    return program;
}

std::optional<int> CChildProcess::Wait(std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!status) {
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
            status = info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
        else if (std::chrono::steady_clock::now() >= end)
            break;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return status;
}

int CChildProcess::End(int signal, std::chrono::milliseconds grace)
{
    if (reaped)
        return *status;
    // The program itself too: a child that has not made its group or session yet is in none.
    if (signal != 0 && kill(-pid, signal) != 0)
        kill(pid, signal);
    Wait(grace);
    // The group is killed while the program is not yet reaped: its id cannot have been reused.
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    int raw = 0;
    while (wait4(pid, &raw, 0, &usage) < 0 && errno == EINTR) {
    }
    if (!status)
        status = ShellStatus(raw);
    reaped = true;
    return *status;
}
