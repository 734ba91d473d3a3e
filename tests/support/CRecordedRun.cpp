/*
 * Builds the wrapper's command line and reads back the files it leaves in the directory; a file's
 * appearance is how the test learns that the command has started or ended.
 */
#include "CRecordedRun.h"

#include "PollUntil.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

std::vector<std::string> CRecordedRun::Wrapped(const std::vector<std::string>& command, EEnd end, const std::string& output) const
{
    std::vector<std::string> wrapped{PADDLE_RECORD_RUN, Directory(), output, end == EEnd::hold ? "hold" : "exit"};
    wrapped.insert(wrapped.end(), command.begin(), command.end());
    return wrapped;
}

bool CRecordedRun::Started() const
{
    return std::filesystem::exists(Directory() + "/pid");
}

std::optional<int> CRecordedRun::ExitStatus(std::chrono::milliseconds timeout) const
{
    if (!PollUntil([this] { return std::filesystem::exists(Directory() + "/status"); }, timeout))
        return std::nullopt;
    // The file is read as soon as it exists, so it must appear with its number in it: std::stoi
    // throws on empty text.
    return std::stoi(Read("status"));
}

void CRecordedRun::EndCommand() const
{
    // The wrapper leads the process group: the terminal made it a session of its own.
    const std::string pid = Read("wrapper.pid");
    const int group = pid.empty() ? -1 : std::stoi(pid);
    // Signal 0 only asks whether the group still exists. It gets 500 ms to end by itself; without
    // a recorded process id the group is -1 and nothing is signalled.
    if (group > 0 && !PollUntil([group] { return kill(-group, 0) != 0; }, std::chrono::milliseconds(500)))
        kill(-group, SIGKILL);
}

std::string CRecordedRun::Read(const std::string& name) const
{
    std::ifstream file(Directory() + "/" + name, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    std::string text = content.str();
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}
