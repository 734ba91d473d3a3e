#pragma once

#include "CScratchDirectory.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// A command run on a terminal through record-run.sh, in a private directory that the wrapper
// fills with what a test judges afterwards: TERM, `stty -g` before and after, the command's
// process id and its exit status. The directory is removed with the object.
class CRecordedRun {
public:
    // What the wrapper does once it has recorded: end, or print "recorded" and wait to be
    // ended, so that the terminal stays open and shows in which colours it was left.
    enum class EEnd { exit, hold };

    CRecordedRun() : directory("run") {}

    const std::string& Directory() const { return directory.Path(); }
    // The argument vector that runs the command through the wrapper, its standard output
    // "-" (the terminal), "broken-pipe" (a pipe whose reader has gone), "stalled-pipe" (one whose
    // reader never reads), "closed" or a file name relative to the directory.
    std::vector<std::string> Wrapped(const std::vector<std::string>& command, EEnd end = EEnd::exit,
                                     const std::string& output = "-") const;

    // Whether the wrapper has started the command.
    bool Started() const;
    // The command's exit status as the shell reports it (128 + n for signal n), once it ended.
    std::optional<int> ExitStatus(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    std::string SttyBefore() const { return Read("before"); }
    std::string SttyAfter() const { return Read("after"); }
    std::string Term() const { return Read("term"); }
    // Kills what is left of the command, its whole process group, once its terminal has been
    // closed: a command that ignores the hang-up must not outlive the test.
    void EndCommand() const;
    // A file of the directory, without a trailing newline; empty when it is not there.
    std::string Read(const std::string& name) const;

private:
    CScratchDirectory directory;
};
