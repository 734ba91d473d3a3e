#include "CallgrindCounts.h"

#include "CConsoleRecording.h"
#include "CScratchDirectory.h"
#include "TerminalRun.h"

#include <algorithm>
#include <fstream>
#include <regex>

namespace {

// The system calls that the vDSO answers in the process, which valgrind runs as system calls.
const char* const clockCalls[] = {"clock_gettime", "gettimeofday", "time", "getcpu"};

// The instructions of one of callgrind's dumps, from its "summary:" line.
double DumpInstructions(const std::string& path)
{
    std::ifstream dump(path);
    for (std::string line; std::getline(dump, line);)
        if (line.rfind("summary: ", 0) == 0)
            return std::stod(line.substr(9));
    return -1;
}

// The system calls between callgrind's dumps, from valgrind's log (-v --trace-syscalls=yes): one
// count for each dump, of the calls made before it since the one before.
std::vector<double> SystemCallsPerDump(const std::string& log)
{
    std::ifstream lines(log);
    std::vector<double> counts(1, 0);
    // "SYSCALL[pid,tid](number) sys_name ( ..." or "... name( ...", the call; "SYSCALL[...](number)
    // ... [async] --> ..." is the end of one that blocked.
    const std::regex call(R"(^SYSCALL\[\d+,\d+\]\(\s*\d+\) (?:sys_)?(\w+))");
    for (std::string line; std::getline(lines, line);) {
        if (line.find("Dump to ") != std::string::npos) {
            counts.push_back(0);
            continue;
        }
        std::smatch match;
        if (!std::regex_search(line, match, call))
            continue;
        if (std::find(std::begin(clockCalls), std::end(clockCalls), match[1].str()) == std::end(clockCalls))
            ++counts.back();
    }
    return counts;
}

}  // namespace

bool CanCount()
{
    return PADDLE_VALGRIND[0] != '\0';
}

CFrameCounts CountFrames(const std::vector<std::string>& command, const std::string& frameFunction, int frames,
                         const CVtScreen& intro)
{
    CFrameCounts counts;
    if (!CanCount()) {
        counts.failure = "valgrind was not found when the benchmark was built";
        return counts;
    }
    const CScratchDirectory directory("callgrind");
    const std::string out = directory.Path() + "/frame";
    const std::string log = directory.Path() + "/log";
    std::vector<std::string> counted = {PADDLE_VALGRIND,
                                        "--tool=callgrind",
                                        "--dump-before=" + frameFunction,
                                        "--dump-line=no",
                                        "--callgrind-out-file=" + out,
                                        "--trace-syscalls=yes",
                                        "-v",
                                        "--log-file=" + log};
    counted.insert(counted.end(), command.begin(), command.end());
    const CTerminalRun run = RunInTerminal(counted, frames, intro);
    if (!run.failure.empty()) {
        counts.failure = run.failure;
        return counts;
    }
    // Dump n holds what came after the (n-1)th call of the frame function up to the nth: the first
    // ones the start and the frames that settle. The last one, which the end may cut short, and
    // the one made at the end are left out.
    const std::vector<double> calls = SystemCallsPerDump(log);
    const int dumps = static_cast<int>(calls.size()) - 1;
    for (int dump = settlingFrames + 2; dump <= frames && dump < dumps; ++dump) {
        const double instructions = DumpInstructions(out + "." + std::to_string(dump));
        if (instructions < 0) {
            counts.failure = "callgrind wrote no dump " + std::to_string(dump);
            return counts;
        }
        counts.instructions.push_back(instructions);
        counts.systemCalls.push_back(calls[static_cast<std::size_t>(dump - 1)]);
    }
    if (counts.instructions.empty())
        counts.failure = "callgrind cut no steady frame";
    return counts;
}
