/*
 * Reads what Linux shows of processes under /proc and turns it into numbers, strings and lists of
 * process ids. No state is kept: each call opens its files anew, so two calls may see different
 * moments of one process. A file that cannot be opened is no error but reads as if it were empty,
 * which comes out as -1, 0 or an empty list.
 */
#include "ProcessInfo.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// The number after each "key:" of a /proc file of such lines, all read at once.
std::map<std::string, long long> KeyedNumbers(const std::string& path)
{
    std::ifstream lines(path);
    std::map<std::string, long long> numbers;
    std::string line;
    // For "VmRSS:   1234 kB" the key is "VmRSS", and atoll skips the blanks and stops at the unit,
    // giving 1234. A value that is no number counts as 0, and of equal keys the first stays.
    while (std::getline(lines, line))
        if (const std::size_t colon = line.find(':'); colon != std::string::npos)
            numbers.emplace(line.substr(0, colon), std::atoll(line.c_str() + colon + 1));
    return numbers;
}

// The number after "key:" in a /proc/PID file of such lines; -1 where there is none.
long long KeyedNumber(pid_t pid, const char* file, const std::string& key)
{
    const std::map<std::string, long long> numbers = KeyedNumbers("/proc/" + std::to_string(pid) + "/" + file);
    const auto found = numbers.find(key);
    return found != numbers.end() ? found->second : -1;
}

// Gives both counts or -1 for both, never one real count beside a missing one.
CWriteCounts WriteCounts(const std::string& ioPath)
{
    const std::map<std::string, long long> numbers = KeyedNumbers(ioPath);
    const auto calls = numbers.find("syscw");
    const auto bytes = numbers.find("wchar");
    if (calls == numbers.end() || bytes == numbers.end())
        return {-1, -1};
    return {calls->second, bytes->second};
}

// Every process there is now.
std::vector<pid_t> Processes()
{
    std::vector<pid_t> pids;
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
    // Three fillers stand for fields 0 to 2, so that an index is the field's own number: "42 (a b)
    // S 1" gives "S" at 3 and "1" at 4.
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
    // A field past the end, as for a process that is gone, gives -1; so does a negative one, which
    // the cast makes huge.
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
    long long nanoseconds = -1;
    // A stream that did not open has already failed, so the extraction leaves the -1 as it is.
    schedstat >> nanoseconds;
    return nanoseconds;
}

CWriteCounts ProcessWriteCounts(pid_t pid)
{
    return WriteCounts("/proc/" + std::to_string(pid) + "/io");
}

CWriteCounts ThreadWriteCounts()
{
    return WriteCounts("/proc/thread-self/io");
}

std::vector<std::string> ProcessArguments(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::vector<std::string> arguments;
    std::string argument;
    while (std::getline(file, argument, '\0'))
        arguments.push_back(argument);
    return arguments;
}

std::vector<pid_t> Descendants(pid_t pid)
{
    // The parents are read once, into a map from parent to children, which is then walked with a
    // stack: where 10 started 11 and 12, and 11 started 13, asking for 10 finds those three and
    // not 10 itself.
    std::multimap<pid_t, pid_t> children;
    for (const pid_t child : Processes())
        children.emplace(static_cast<pid_t>(ProcessStatNumber(child, 4)), child);
    std::vector<pid_t> found;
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
        // Kernel threads and zombies have an empty cmdline, so front() needs the check before it.
        if (!arguments.empty() && arguments.front() == program)
            found.push_back(pid);
    }
    return found;
}
