/*
 * Gives one command a temporary directory of its own and follows it through the files that appear
 * there: started, wrapper.pid and status. Wrapped passes that directory to the wrapper ahead of
 * the command, and the directory goes with the object.
 */
#include "CRecordedRun.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

const char* const paddleBinary = PADDLE_BINARY;
const char* const keyProbeBinary = PADDLE_KEY_PROBE;

CRecordedRun::CRecordedRun()
{
    // mkdtemp writes the chosen name over the X's, so the string must be writable.
    std::string pattern = (std::filesystem::temp_directory_path() / "paddle-terminal-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a directory for the run");
    directory = pattern;
}

CRecordedRun::~CRecordedRun()
{
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
}

std::vector<std::string> CRecordedRun::Wrapped(const std::vector<std::string>& command) const
{
    std::vector<std::string> wrapped{PADDLE_RECORDED_RUN, directory};
    wrapped.insert(wrapped.end(), command.begin(), command.end());
    return wrapped;
}

bool CRecordedRun::Started() const { return std::filesystem::exists(directory + "/started"); }

std::optional<int> CRecordedRun::WaitForStatus(std::chrono::milliseconds timeout) const
{
    if (!PollUntil([this] { return std::filesystem::exists(directory + "/status"); }, timeout))
        return std::nullopt;
    return std::stoi(Read("status"));
}

void CRecordedRun::EndCommand() const
{
    // The wrapper leads the process group: the terminal made it a session of its own.
    const std::string pid = Read("wrapper.pid");
    const int group = pid.empty() ? -1 : std::stoi(pid);
    // Signal 0 only asks whether the group still exists: it has half a second to end by itself
    // before SIGKILL.
    if (group > 0 && !PollUntil([group] { return kill(-group, 0) != 0; }, std::chrono::milliseconds(500)))
        kill(-group, SIGKILL);
}

std::string CRecordedRun::Read(const std::string& name) const
{
    std::ifstream file(directory + "/" + name, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    std::string text = content.str();
    // One final newline is dropped; a file that cannot be opened reads as empty, which EndCommand
    // takes as no pid.
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

std::vector<std::string> InApplicationMode(const std::vector<std::string>& command)
{
    // The last "sh" becomes $0, so "$@" is the command alone.
    std::vector<std::string> wrapped{"sh", "-c", "printf '\\033[?1h\\033='; exec \"$@\"", "sh"};
    wrapped.insert(wrapped.end(), command.begin(), command.end());
    return wrapped;
}
