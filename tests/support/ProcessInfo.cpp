/*
 * Answers questions about processes by reading /proc anew at each call, with nothing kept in
 * between, so an answer may be out of date as soon as it is returned. The numbered fields come
 * through ProcessStat, while memory and written bytes come through KeyedNumber. The two searches
 * list the processes first and then ask about each one, so a process that ends in between has to
 * come out as a missing value and not as an error.
 */
#include "ProcessInfo.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// The number after "key:" in a /proc/PID file of such lines; -1 where there is none.
long long KeyedNumber(pid_t pid, const char* file, const std::string& key)
{
    std::ifstream lines("/proc/" + std::to_string(pid) + "/" + file);
    std::string line;
    // The colon belongs to the prefix, so that "Pss" does not match a longer key such as
    // "Pss_Anon". atoll skips the blanks and stops at the unit: "VmRSS:    5120 kB" gives 5120.
    while (std::getline(lines, line))
        if (line.rfind(key + ":", 0) == 0)
            return std::atoll(line.c_str() + key.size() + 1);
    return -1;
}

// Every process there is now.
std::vector<pid_t> Processes()
{
    std::vector<pid_t> pids;
    // With an error code, a /proc that cannot be opened gives an empty list instead of an
    // exception.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") == std::string::npos)
            pids.push_back(static_cast<pid_t>(std::atoi(name.c_str())));
    }
    return pids;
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
    // Three empty entries stand for fields 0 to 2, so that an index is the field's number: "42 (a
    // b) S 7" puts "S" at 3 and "7" at 4.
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
    // A process that is gone has no fields and gives -1. A negative field number becomes a huge
    // one in the cast and gives -1 too.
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

long long ResidentKib(pid_t pid)
{
    return KeyedNumber(pid, "status", "VmRSS");
}

long long ProportionalKib(pid_t pid)
{
    return KeyedNumber(pid, "smaps_rollup", "Pss");
}

long long CpuNanoseconds(pid_t pid)
{
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
    // If the file cannot be opened, the extraction leaves the number alone and the -1 stands.
    long long nanoseconds = -1;
    schedstat >> nanoseconds;
    return nanoseconds;
}

long long BytesWritten(pid_t pid)
{
    return KeyedNumber(pid, "io", "wchar");
}

std::vector<std::string> ProcessArguments(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::vector<std::string> arguments;
    std::string argument;
    // A zero byte ends each argument, so an empty one in the middle is kept as an empty string and
    // the later ones hold their places.
    while (std::getline(file, argument, '\0'))
        arguments.push_back(argument);
    return arguments;
}

std::vector<pid_t> Descendants(pid_t pid)
{
    // The parents are read once, and the tree is then walked from this map. A process that
    // vanished after the listing has parent -1, so it is not found under a real process id.
    std::multimap<pid_t, pid_t> children;
    for (const pid_t child : Processes())
        children.emplace(static_cast<pid_t>(ProcessStatNumber(child, 4)), child);
    std::vector<pid_t> found;
    // Those still to be searched for children. The given process starts the walk but is not in the
    // result, where each process comes after its parent.
    std::vector<pid_t> parents{pid};
    while (!parents.empty()) {
        const pid_t parent = parents.back();
        parents.pop_back();
        for (auto [child, end] = children.equal_range(parent); child != end; ++child) {
            found.push_back(child->second);
            parents.push_back(child->second);
        }
    }
    return found;
}

std::vector<pid_t> ProcessesStartedAs(const std::string& program)
{
    std::vector<pid_t> found;
    for (const pid_t pid : Processes()) {
        const std::vector<std::string> arguments = ProcessArguments(pid);
        // Kernel threads and zombies have an empty command line, hence the first test. The name
        // must match exactly: one started as "/bin/sh" is not found as "sh".
        if (!arguments.empty() && arguments.front() == program)
            found.push_back(pid);
    }
    return found;
}
