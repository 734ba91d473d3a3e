#include "ProcessInfo.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// The number after "key:" in a /proc/PID file of such lines; -1 where there is none.
long long KeyedNumber(pid_t pid, const char* file, const std::string& key)
{
    std::ifstream lines("/proc/" + std::to_string(pid) + "/" + file);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind(key + ":", 0) == 0)
            return std::atoll(line.c_str() + key.size() + 1);
    return -1;
}

}  // namespace

std::vector<std::string> ProcessStat(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::vector<std::string> fields;
    // The command name in parentheses may hold spaces: the numbered fields follow the last ')'.
    const std::size_t end = std::getline(stat, line) ? line.rfind(')') : std::string::npos;
    if (end == std::string::npos)
        return fields;
    fields = {"", "", ""};
    std::istringstream rest(line.substr(end + 1));
    std::string field;
    while (rest >> field)
        fields.push_back(field);
    return fields;
}

long long ProcessStatNumber(pid_t pid, int field)
{
    const std::vector<std::string> fields = ProcessStat(pid);
    return static_cast<std::size_t>(field) < fields.size() ? std::atoll(fields[static_cast<std::size_t>(field)].c_str()) : -1;
}

char ProcessState(pid_t pid)
{
    const std::vector<std::string> fields = ProcessStat(pid);
    return fields.size() > 3 ? fields[3][0] : 0;
}

bool ProcessEnded(pid_t pid)
{
    const char state = ProcessState(pid);
    return state == 0 || state == 'Z' || state == 'X';
}

long long ResidentKib(pid_t pid) { return KeyedNumber(pid, "status", "VmRSS"); }

long long BytesWritten(pid_t pid) { return KeyedNumber(pid, "io", "wchar"); }
