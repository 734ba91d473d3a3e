#pragma once

#include "PollUntil.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// Where the test programs are: the game, the key probe and the wrapper that records a run.
extern const char* const paddleBinary;
extern const char* const keyProbeBinary;

// A command run on a terminal through recorded-run.sh, in a private directory that the wrapper
// fills with what a test judges afterwards: TERM, `stty -g` before and after, the exit status.
// The directory is removed with the object.
class CRecordedRun {
public:
    CRecordedRun();
    ~CRecordedRun();
    CRecordedRun(const CRecordedRun&) = delete;
    CRecordedRun& operator=(const CRecordedRun&) = delete;

    const std::string& Directory() const { return directory; }
    // The argument vector that runs the command through the wrapper.
    std::vector<std::string> Wrapped(const std::vector<std::string>& command) const;

    // Whether the wrapper has started the command.
    bool Started() const;
    // The command's exit status as the shell reports it (128 + n for signal n), once it ended.
    std::optional<int> WaitForStatus(std::chrono::milliseconds timeout) const;
    std::string SttyBefore() const { return Read("stty.before"); }
    std::string SttyAfter() const { return Read("stty.after"); }
    std::string Term() const { return Read("term"); }
    // Kills what is left of the command, its whole process group, once its terminal has been
    // closed: a command that ignores the hang-up must not outlive the test.
    void EndCommand() const;
    // A file of the directory, without a trailing newline; empty when it is not there.
    std::string Read(const std::string& name) const;

private:
    std::string directory;
};

// The command that runs a program in application cursor and keypad mode (what `tput smkx`
// sets): the game itself leaves the mode as the terminal has it.
std::vector<std::string> InApplicationMode(const std::vector<std::string>& command);
