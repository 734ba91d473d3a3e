/*
 * Runs shell commands and prepares command lines and argument arrays for starting programs.
 * RunCommand hands its text to /bin/sh and gathers the output from a pipe, with one deadline over
 * both the reading and the wait for the shell. ShellQuote makes a text pass through such a shell
 * as a single unchanged word, and ShellCommand builds on it.
 */
#include "Shell.h"

#include "CChildProcess.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// The commands the tests run finish within a second; one that hangs is ended after this.
constexpr auto commandTimeout = std::chrono::seconds(30);

}  // namespace

// The exit status is not reported, and an empty result may also mean that no pipe could be made.
std::string RunCommand(const std::string& command)
{
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0)
        return {};
    const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
    CChildProcess::COptions options;
    options.descriptors = {nothing, output[1], STDERR_FILENO};
    CChildProcess shell({"/bin/sh", "-c", command}, options);
    // While this process held the writing end open, the read below would never see the end of the
    // output.
    close(output[1]);
    close(nothing);
    const auto deadline = std::chrono::steady_clock::now() + commandTimeout;
    std::string text;
    for (;;) {
        // The time left is worked out anew each round, so a command that keeps printing cannot
        // stretch the limit. Once it is used up, the loop ends with the text read so far.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd wanted{output[0], POLLIN, 0};
        const int ready = left.count() > 0 ? poll(&wanted, 1, static_cast<int>(left.count())) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char chunk[4096];
        const ssize_t count = read(output[0], chunk, sizeof chunk);
        if (count > 0)
            text.append(chunk, static_cast<std::size_t>(count));
        else if (count == 0 || errno != EINTR)
            break;
    }
    // Closed before the wait, so that a command still printing gets an error or SIGPIPE and does
    // not block on a full pipe.
    close(output[0]);
    shell.Wait(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
    return text;
}

std::string ShellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text) {
        // No quote can stand inside single quotes, so they are closed, an escaped quote is added
        // and they are opened again: it's becomes 'it'\''s'.
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

std::string ShellCommand(const std::vector<std::string>& arguments)
{
    std::string line;
    for (const std::string& argument : arguments)
        line.append(line.empty() ? "" : " ").append(ShellQuote(argument));
    return line;
}

std::vector<char*> ArgumentVector(const std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (const std::string& text : strings)
        pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}
