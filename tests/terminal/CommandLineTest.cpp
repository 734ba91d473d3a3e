// The real binary's command line: --help and --version answer on standard output and end with
// status 0 without touching the terminal, whether standard output is the terminal, a pipe
// beside it, or there is no terminal at all; any other argument is ignored and the game plays.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using CClock = std::chrono::steady_clock;

// A pseudo-terminal of 80x25. The test holds its master side, which reads everything written
// to the terminal, and a descriptor of the terminal itself, which reads its modes.
class CPseudoTerminal {
public:
    CPseudoTerminal()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
            return;
        name = ptsname(master);
        terminal = open(name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        const winsize size{25, 80, 0, 0};
        ioctl(terminal, TIOCSWINSZ, &size);
    }
    ~CPseudoTerminal()
    {
        if (terminal >= 0)
            close(terminal);
        if (master >= 0)
            close(master);
    }
    CPseudoTerminal(const CPseudoTerminal&) = delete;
    CPseudoTerminal& operator=(const CPseudoTerminal&) = delete;

    bool Opened() const { return terminal >= 0; }
    const std::string& Name() const { return name; }
    int Master() const { return master; }

    // The terminal's modes, every field that `stty -g` prints.
    std::string Modes() const
    {
        termios modes{};
        if (tcgetattr(terminal, &modes) != 0)
            return "unreadable";
        std::string text;
        char field[16];
        for (const unsigned long flags : {modes.c_iflag, modes.c_oflag, modes.c_cflag, modes.c_lflag}) {
            std::snprintf(field, sizeof field, "%lx:", flags);
            text += field;
        }
        for (const cc_t character : modes.c_cc) {
            std::snprintf(field, sizeof field, "%x:", static_cast<unsigned>(character));
            text += field;
        }
        return text;
    }

private:
    int master = -1;
    int terminal = -1;
    std::string name;
};

// Where the program runs: its standard input, output and error on the terminal, which is its
// controlling terminal; the same with standard output a pipe; or in a session of its own with
// no terminal, /dev/null for input and error and a pipe for output.
enum class EWhere { terminal, outputPiped, noTerminal };

const char* Describe(EWhere where)
{
    switch (where) {
    case EWhere::terminal:
        return "on the terminal";
    case EWhere::outputPiped:
        return "output piped";
    case EWhere::noTerminal:
        return "no terminal";
    }
    return "";
}

// The program started with its arguments, read from while it runs.
class CProgram {
public:
    CProgram(const std::vector<std::string>& arguments, EWhere where, const CPseudoTerminal& pty) : pty(pty)
    {
        int output[2];
        if (pipe2(output, O_CLOEXEC) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            setsid();
            const int in = where == EWhere::noTerminal ? open("/dev/null", O_RDWR) : open(pty.Name().c_str(), O_RDWR);
            dup2(in, STDIN_FILENO);
            dup2(in, STDERR_FILENO);
            dup2(where == EWhere::terminal ? in : output[1], STDOUT_FILENO);
            setenv("TERM", "xterm-256color", 1);
            setenv("LC_ALL", "C.UTF-8", 1);
            std::vector<char*> argv{const_cast<char*>(PADDLE_BINARY)};
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            execv(PADDLE_BINARY, argv.data());
            _exit(127);
        }
        close(output[1]);
        outputPipe = output[0];
    }
    ~CProgram()
    {
        if (!status && pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (outputPipe >= 0)
            close(outputPipe);
    }
    CProgram(const CProgram&) = delete;
    CProgram& operator=(const CProgram&) = delete;

    // Reads the terminal and the pipe until the condition holds or the timeout passes.
    bool ReadUntil(bool (*condition)(const CProgram&), std::chrono::milliseconds timeout)
    {
        const auto end = CClock::now() + timeout;
        while (!condition(*this)) {
            if (CClock::now() > end)
                return false;
            Read(20);
        }
        return true;
    }
    // Reads until the program has ended and all it wrote is in; its wait status, or nothing
    // when it did not end within the timeout.
    std::optional<int> Wait(std::chrono::milliseconds timeout)
    {
        ReadUntil([](const CProgram& program) { return program.status.has_value(); }, timeout);
        while (Read(0)) {
        }
        return status;
    }
    void Type(const std::string& bytes) const
    {
        if (write(pty.Master(), bytes.data(), bytes.size()) < 0)
            ADD_FAILURE() << "cannot type on the terminal";
    }

    // What reached standard output through the pipe.
    std::string output;
    // Every byte written to the terminal.
    std::string shown;

private:
    // One round of reading what is there, waiting up to timeoutMs; false when nothing came.
    bool Read(int timeoutMs)
    {
        int waitStatus = 0;
        if (!status && pid > 0 && waitpid(pid, &waitStatus, WNOHANG) == pid)
            status = waitStatus;
        pollfd sources[] = {{pty.Master(), POLLIN, 0}, {outputPipe, POLLIN, 0}};
        if (poll(sources, 2, timeoutMs) <= 0)
            return false;
        bool any = false;
        char bytes[4096];
        std::string* const targets[] = {&shown, &output};
        for (int i = 0; i < 2; ++i) {
            if (!(sources[i].revents & POLLIN))
                continue;
            const ssize_t count = read(sources[i].fd, bytes, sizeof bytes);
            if (count > 0) {
                targets[i]->append(bytes, static_cast<std::size_t>(count));
                any = true;
            }
        }
        return any;
    }

    const CPseudoTerminal& pty;
    pid_t pid = -1;
    int outputPipe = -1;
    std::optional<int> status;
};

// A run of the program that must answer and end: its status, its standard output (on the
// terminal: all the terminal was shown), and the terminal's modes before and after.
struct CAnswered {
    std::optional<int> status;
    std::string output;
    std::string modesBefore;
    std::string modesAfter;
};

CAnswered RunToAnswer(const std::vector<std::string>& arguments, EWhere where)
{
    const CPseudoTerminal pty;
    EXPECT_TRUE(pty.Opened()) << "no pseudo-terminal";
    CAnswered run;
    run.modesBefore = pty.Modes();
    CProgram program(arguments, where, pty);
    run.status = program.Wait(5s);
    run.modesAfter = pty.Modes();
    if (where == EWhere::terminal) {
        // The terminal's output processing sends every line feed as CR LF.
        const std::string& shown = program.shown;
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (shown[i] != '\r' || i + 1 == shown.size() || shown[i + 1] != '\n')
                run.output += shown[i];
    } else {
        run.output = program.output;
        EXPECT_EQ(program.shown, "") << "the terminal was written to";
    }
    return run;
}

void ExpectAnsweredCleanly(const CAnswered& run)
{
    ASSERT_TRUE(run.status.has_value()) << "it did not end: it played instead of answering";
    EXPECT_TRUE(WIFEXITED(*run.status) && WEXITSTATUS(*run.status) == 0) << "wait status " << *run.status;
    EXPECT_EQ(run.modesAfter, run.modesBefore) << "the terminal's modes changed";
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << "an escape sequence in: " << run.output;
}

constexpr EWhere everywhere[] = {EWhere::terminal, EWhere::outputPiped, EWhere::noTerminal};

TEST(CommandLine, VersionPrintsTheProjectsVersion)
{
    // Among other arguments too, the first of --help and --version is the one answered.
    const std::vector<std::vector<std::string>> commandLines = {
        {"--version"}, {"-x", "--version", "--help"}};
    for (const auto& arguments : commandLines)
        for (const EWhere where : everywhere) {
            SCOPED_TRACE(std::string(Describe(where)) + ", " + arguments.front());
            const CAnswered run = RunToAnswer(arguments, where);
            ExpectAnsweredCleanly(run);
            EXPECT_EQ(run.output, "paddle " PADDLE_VERSION "\n");
        }
}

TEST(CommandLine, HelpPrintsTheUsageTheKeysAndTheManualPage)
{
    for (const EWhere where : everywhere) {
        SCOPED_TRACE(Describe(where));
        const CAnswered run = RunToAnswer({"--help", "--version"}, where);
        ExpectAnsweredCleanly(run);
        const std::string& text = run.output;
        EXPECT_EQ(text.rfind("Usage: paddle [--help | --version]\n", 0), 0u) << text;
        for (const char* key : {"Up, Down", "Tab", "F1", "Esc", "man paddle"})
            EXPECT_NE(text.find(key), std::string::npos) << key << " missing from: " << text;
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n');
        std::size_t lineStart = 0;
        for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', lineStart)) {
            EXPECT_LE(end - lineStart, 80u) << "a line wider than the terminal: " << text.substr(lineStart, end - lineStart);
            lineStart = end + 1;
        }
    }
}

TEST(CommandLine, AnyOtherArgumentIsIgnoredAndTheGamePlays)
{
    const CPseudoTerminal pty;
    ASSERT_TRUE(pty.Opened()) << "no pseudo-terminal";
    const std::string modesBefore = pty.Modes();
    CProgram program({"-h", "help", "--help=no", "-version"}, EWhere::terminal, pty);
    ASSERT_TRUE(program.ReadUntil([](const CProgram& game) { return game.shown.find("Computer") != std::string::npos; }, 10s))
        << "no introduction box; the terminal was shown: " << program.shown;
    program.Type("\x1b");
    const std::optional<int> status = program.Wait(10s);
    ASSERT_TRUE(status.has_value()) << "the game did not end on Esc";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
    EXPECT_EQ(pty.Modes(), modesBefore);
}

}  // namespace
