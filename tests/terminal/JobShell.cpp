// A job-control shell cut down to what a test needs: it runs a program as a foreground job of its
// own, takes the terminal from it on SIGUSR1 without stopping it (as no shell does on its own, but
// any program of the session may), gives it back on SIGUSR2 and continues it, and records in DIR
// how the job left the terminal:
//   pid          the job's process id
//   away         "same" when the terminal's modes did not change while the job was away from
//                the foreground
//   status       the job's exit status as a shell reports it (128 + n for signal n)
//   modes        "same" when the terminal's modes after the job are those before it
// Usage: paddle_job_shell DIR PROGRAM [ARGUMENT...]
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t lastRequest = 0;

void OnRequest(int signal)
{
    lastRequest = signal;
}

void Record(const std::string& directory, const char* name, const std::string& text)
{
    if (std::FILE* file = std::fopen((directory + "/" + name).c_str(), "w")) {
        std::fputs(text.c_str(), file);
        std::fclose(file);
    }
}

bool SameModes(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const std::string directory = argv[1];
    // As a shell does: its own job control never stops it.
    std::signal(SIGTTOU, SIG_IGN);
    std::signal(SIGTTIN, SIG_IGN);
    std::signal(SIGTSTP, SIG_IGN);
    struct sigaction request {};
    request.sa_handler = OnRequest;
    sigaction(SIGUSR1, &request, nullptr);
    sigaction(SIGUSR2, &request, nullptr);
    termios before{};
    tcgetattr(STDIN_FILENO, &before);

    const pid_t job = fork();
    if (job == 0) {
        setpgid(0, 0);
        tcsetpgrp(STDIN_FILENO, getpgrp());
        for (int signal : {SIGTTOU, SIGTTIN, SIGTSTP, SIGUSR1, SIGUSR2})
            std::signal(signal, SIG_DFL);
        execv(argv[2], argv + 2);
        _exit(127);
    }
    setpgid(job, job);
    tcsetpgrp(STDIN_FILENO, job);
    Record(directory, "pid", std::to_string(job));

    termios whenTaken{};
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(job, &status, 0);
        if (ended == job)
            break;
        if (ended < 0 && errno != EINTR)
            return 2;
        if (lastRequest == SIGUSR1) {
            tcgetattr(STDIN_FILENO, &whenTaken);
            tcsetpgrp(STDIN_FILENO, getpgrp());
        } else if (lastRequest == SIGUSR2) {
            termios now{};
            tcgetattr(STDIN_FILENO, &now);
            Record(directory, "away", SameModes(now, whenTaken) ? "same" : "changed");
            tcsetpgrp(STDIN_FILENO, job);
            kill(-job, SIGCONT);
        }
        lastRequest = 0;
    }
    tcsetpgrp(STDIN_FILENO, getpgrp());
    termios after{};
    tcgetattr(STDIN_FILENO, &after);
    Record(directory, "modes", SameModes(after, before) ? "same" : "changed");
    Record(directory, "status", std::to_string(WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status)));
    pause();  // the pane stays open for the test to read
    return 0;
}
