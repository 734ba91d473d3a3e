// The class every harness starts its programs through: the status as a shell reports it, a
// wait that gives up at its deadline, the whole process group ended, and the program given
// exactly the descriptors, environment, directory and signal dispositions asked for.
#include "CChildProcess.h"
#include "CaseName.h"
#include "PollUntil.h"
#include "ProcessInfo.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// A pipe for a program's standard output, read by the test line by line.
class COutput {
public:
    COutput()
    {
        if (pipe2(ends, O_CLOEXEC) != 0)
            throw std::runtime_error("no pipe");
    }
    ~COutput()
    {
        close(ends[0]);
        if (ends[1] >= 0)
            close(ends[1]);
    }
    COutput(const COutput&) = delete;
    COutput& operator=(const COutput&) = delete;

    int WritingEnd() const { return ends[1]; }
    // The program has its own copy now: with the test's closed, its end shows as the end of the pipe.
    void Handed()
    {
        close(ends[1]);
        ends[1] = -1;
    }
    // The next line the program wrote; empty at its end or after 10 s.
    std::string Line()
    {
        std::string line;
        char byte = 0;
        pollfd ready{ends[0], POLLIN, 0};
        while (poll(&ready, 1, 10000) > 0 && read(ends[0], &byte, 1) == 1 && byte != '\n')
            line += byte;
        return line;
    }

private:
    int ends[2] = {-1, -1};
};

// A shell script with standard input from /dev/null, standard output into `output` and standard
// error the test's.
std::unique_ptr<CChildProcess> Script(const std::string& script, COutput& output, CChildProcess::COptions options = {})
{
    const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
    options.descriptors = {nothing, output.WritingEnd(), STDERR_FILENO};
    auto program = std::make_unique<CChildProcess>(std::vector<std::string>{"sh", "-c", script}, options);
    close(nothing);
    output.Handed();
    return program;
}

struct CExit {
    const char* name;
    std::vector<std::string> command;
    int status;
};

const CExit exits[] = {
    {"ExitCode", {"sh", "-c", "exit 3"}, 3},
    {"Signal", {"sh", "-c", "kill -TERM $$"}, 128 + SIGTERM},
    {"ProgramFoundNowhere", {"paddle-test-no-such-program"}, 127},
    {"FileThatIsNoProgram", {"/dev/null"}, 127},
};

class ChildProcessExit : public testing::TestWithParam<CExit> {};

INSTANTIATE_TEST_SUITE_P(Ways, ChildProcessExit, testing::ValuesIn(exits), CaseName<CExit>);

TEST_P(ChildProcessExit, GivesTheStatusAsAShellReportsIt)
{
    CChildProcess program(GetParam().command, {});
    EXPECT_EQ(program.Wait(10s), GetParam().status);
}

TEST(ChildProcessTest, WaitGivesUpAtItsDeadlineAndEndKillsWhatStillRuns)
{
    CChildProcess program({"sleep", "1000"}, {});
    EXPECT_FALSE(program.Wait(0ms).has_value());
    EXPECT_FALSE(program.Wait(20ms).has_value());
    program.End();
    EXPECT_EQ(program.Wait(0ms), 128 + SIGKILL);
}

// What the program started is ended with it, though the program itself has not waited for it.
TEST(ChildProcessTest, EndEndsTheWholeProcessGroup)
{
    COutput output;
    auto program = Script("sleep 1000 & echo $!", output);
    const pid_t started = std::stoi(output.Line());
    ASSERT_EQ(program->Wait(10s), 0);
    ASSERT_FALSE(ProcessEnded(started));
    program->End();
    EXPECT_TRUE(PollUntil([&] { return ProcessEnded(started); }, 5s)) << "the program's child outlived it";
}

struct CAsked {
    const char* name;
    const char* script;  // prints "ready" once it is there to be asked
    std::chrono::milliseconds grace;
    int status;
};

const CAsked askings[] = {
    {"ProgramThatEndsWhenAsked", "trap 'exit 7' TERM; echo ready; while :; do sleep 0.01; done", 10s, 7},
    {"ProgramThatIgnoresTheAsking", "trap '' TERM; echo ready; while :; do sleep 0.01; done", 100ms, 128 + SIGKILL},
};

class ChildProcessEnd : public testing::TestWithParam<CAsked> {};

INSTANTIATE_TEST_SUITE_P(Programs, ChildProcessEnd, testing::ValuesIn(askings), CaseName<CAsked>);

TEST_P(ChildProcessEnd, AsksFirstAndKillsAfterTheGrace)
{
    COutput output;
    auto program = Script(GetParam().script, output);
    ASSERT_EQ(output.Line(), "ready");
    program->End(SIGTERM, GetParam().grace);
    EXPECT_EQ(program->Wait(0ms), GetParam().status);
}

// The test process leaves a descriptor open across exec and ignores a signal: neither reaches
// the program, which gets only what it was given.
TEST(ChildProcessTest, GivesTheProgramOnlyWhatItIsGiven)
{
    const int opened = open("/dev/null", O_RDONLY);
    const int inherited = fcntl(opened, F_DUPFD, 20);
    close(opened);
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGUSR1, &ignore, &previous);

    COutput output;
    CChildProcess::COptions options;
    options.environment = {"HOME=/paddle-test-home", "PADDLE_TEST_ADDED=yes"};
    options.directory = "/";
    options.ignoredSignals = {SIGHUP};
    auto program = Script("echo \"$HOME $PADDLE_TEST_ADDED $(pwd) $(tr '\\0' '\\n' </proc/$$/environ | grep -c '^HOME=')\"; "
                          "[ -e /proc/$$/fd/" +
                              std::to_string(inherited) +
                              " ] && echo open || echo closed; "
                              "sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status",
                          output, options);
    sigaction(SIGUSR1, &previous, nullptr);
    close(inherited);

    EXPECT_EQ(output.Line(), "/paddle-test-home yes / 1");
    EXPECT_EQ(output.Line(), "closed") << "descriptor " << inherited << " reached the program";
    const unsigned long long ignored = std::stoull(output.Line(), nullptr, 16);
    EXPECT_NE(ignored & 1ull << (SIGHUP - 1), 0u) << "SIGHUP not ignored";
    EXPECT_EQ(ignored & 1ull << (SIGUSR1 - 1), 0u) << "SIGUSR1 ignored as in the test process";
    EXPECT_EQ(program->Wait(10s), 0);
}

}  // namespace
