/*
 * Runs an ssh client in a tmux pane under a shell command that may first wait on a named pipe and
 * finally writes the client's exit status to a file. The test reads the status from that file and
 * finds the client's process among the descendants of the pane's shell.
 */
#include "CSshClient.h"

#include "ProcessInfo.h"
#include "Shell.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string ClientCommand(const CSshServer& server, const CStartSignal* start, const std::string& folder)
{
    const std::string wait = start == nullptr ? "" : ": < " + ShellQuote(start->Path()) + "; ";
    // The status is written under another name and then renamed, so ExitStatus finds either no
    // file or a whole one.
    return wait + ShellCommand(server.ClientCommand()) + "; echo $? > " + ShellQuote(folder + "/status.tmp") + " && mv " +
           ShellQuote(folder + "/status.tmp") + " " + ShellQuote(folder + "/status");
}

}  // namespace

CStartSignal::CStartSignal() : directory("start"), path(directory.Path() + "/start")
{
    if (mkfifo(path.c_str(), 0600) != 0)
        throw std::runtime_error("no named pipe for the start");
}

CStartSignal::~CStartSignal()
{
    if (writer >= 0)
        close(writer);
}

// Opened for reading and writing, a named pipe never waits for a reader.
void CStartSignal::Give()
{
    writer = open(path.c_str(), O_RDWR | O_CLOEXEC);
}

CSshClient::CSshClient(const CSshServer& server, const CStartSignal* start, int columns, int rows)
    : directory("ssh-client"), pane(ClientCommand(server, start, directory.Path()), columns, rows)
{
}

pid_t CSshClient::Pid()
{
    const pid_t shell = static_cast<pid_t>(std::atoi(pane.Query("#{pane_pid}").c_str()));
    for (const pid_t child : Descendants(shell))
        if (const auto arguments = ProcessArguments(child); !arguments.empty() && arguments.front() == "ssh")
            return child;
    return 0;
}

std::optional<int> CSshClient::ExitStatus() const
{
    std::ifstream file(directory.Path() + "/status");
    int status = 0;
    // Without a file the extraction fails: the client's end has not been recorded yet.
    if (file >> status)
        return status;
    return std::nullopt;
}
