#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

// A program the tests start: every harness, and the benchmarks, start their programs (the game
// on a pseudo-terminal, X servers, terminal emulators, Wine, node, the shell commands of the tmux
// helpers) through this one class. The test process has threads, and in a child forked from such a process only
// async-signal-safe calls are safe: everything the child needs (its argument and environment
// vectors, the program's path, the descriptors it gets) is made before the fork, and after it
// the child makes system calls only. The program runs in a process group of its own, or a
// session, and dies with the test process; the object ends the whole group.
class CChildProcess {
public:
    struct COptions {
        // The child's descriptors 0, 1, 2, ... in order, each one of the test's own, or -1 for
        // one the child starts with closed; every other descriptor is closed in the child.
        std::vector<int> descriptors;
        // Added to the test's environment, in place of entries of the same name: "NAME=value".
        std::vector<std::string> environment;
        // The working directory; empty: the test's.
        std::string directory;
        // A session of its own instead of a process group in the test's session; with
        // `controllingTerminal` (one of the descriptors given) as its terminal, or none.
        bool session = false;
        int controllingTerminal = -1;
        // Signals the program starts with ignored, as nohup leaves SIGHUP; every other signal
        // starts with its default action, and none is blocked.
        std::vector<int> ignoredSignals;
    };

    // The command's first word is found on PATH where it has no slash; a program that cannot be
    // run ends with status 127, as in a shell. Throws where no process can be made.
    CChildProcess(const std::vector<std::string>& command, const COptions& options);
    // Ends the group (End with no signal and no grace).
    ~CChildProcess();
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    // A program with standard input from /dev/null and standard output and error appended to
    // the file `log`; the options' descriptors are those it gets as 3, 4, ...
    static std::unique_ptr<CChildProcess> WithLog(const std::vector<std::string>& command, const std::string& log,
                                                  COptions options);

    pid_t Pid() const { return pid; }
    // The exit status as a shell reports it (128 + n for signal n), once the program has ended
    // within the timeout. The ended program stays a zombie until End, so that its process and
    // group ids stay its own.
    std::optional<int> Wait(std::chrono::milliseconds timeout);
    // Sends `signal` to the program's group (0: none), waits up to `grace` for the program to
    // end, then kills whatever is left of the group and reaps the program. Returns its exit
    // status, as Wait gives it.
    int End(int signal = 0, std::chrono::milliseconds grace = std::chrono::milliseconds(0));
    // What the program used, as the kernel counts it when the program is reaped (its CPU time,
    // its largest resident size): zero until End.
    const rusage& Usage() const { return usage; }

private:
    pid_t pid = -1;
    std::optional<int> status;
    bool reaped = false;
    rusage usage{};
};
