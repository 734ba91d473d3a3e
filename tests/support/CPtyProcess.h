#pragma once

#include "CChildProcess.h"
#include "CPseudoTerminal.h"
#include "CVtScreen.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <termios.h>
#include <thread>
#include <vector>

// A program on a pseudo-terminal of the test's own, leading its session as a login shell would,
// for what a terminal emulator cannot be made to do on cue: stop reading, hang up, report an
// absurd size, or take a signal a few microseconds into the program's start. A thread of its own
// reads the terminal's output as it comes, unless told to stop, and answers each cursor position
// request in it as a terminal does.
class CPtyProcess {
public:
    struct COptions {
        int columns = 80;
        int rows = 25;
        // Added to the test's own environment, "NAME=value".
        std::vector<std::string> environment = {"TERM=xterm-256color", "LC_ALL=C.UTF-8"};
        // Signals the program starts with ignored, as nohup leaves SIGHUP.
        std::vector<int> ignoredSignals;
        // A file for standard output; empty: the terminal.
        std::string standardOutput;
        // The program starts with no standard output at all, its descriptor closed.
        bool standardOutputClosed = false;
        // The program runs in a session of its own without a terminal, standard input and error
        // on /dev/null; the terminal is there only to show that nothing reaches it.
        bool noTerminal = false;
    };

    CPtyProcess(const std::vector<std::string>& command, const COptions& options);
    // Kills what is left of the program.
    ~CPtyProcess();
    CPtyProcess(const CPtyProcess&) = delete;
    CPtyProcess& operator=(const CPtyProcess&) = delete;

    pid_t Pid() const { return program->Pid(); }
    // When the program was started.
    std::chrono::steady_clock::time_point StartedAt() const { return startedAt; }

    // Bytes typed at the terminal.
    void Type(std::string_view bytes) const;
    // Whether anyone reads what the program writes: a terminal whose reader has stopped (a
    // frozen SSH session) takes output until its buffers are full.
    void SetReading(bool reading);
    // The terminal's new size; the program gets SIGWINCH.
    void Resize(int columns, int rows) const;
    // Closes the terminal, as a terminal emulator that is closed does.
    void HangUp();

    // Every byte the program has written to the terminal that has been read so far.
    std::string Output() const;
    // What those bytes show on a screen of the given size, from a blank one.
    CVtScreen Screen(int columns = 80, int rows = 25) const;
    // The bytes written that nobody has read yet.
    std::size_t Unread() const;
    // The exit status as a shell reports it (128 + n for signal n), once the program has ended
    // within the timeout and what it wrote has been read.
    std::optional<int> Wait(std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // The terminal's modes now and when the program started.
    termios Modes() const;
    const termios& ModesAtStart() const { return modesAtStart; }

private:
    void ReadOutput();
    void AnswerPositionRequests(std::size_t from) const;

    CPseudoTerminal terminal;
    std::unique_ptr<CChildProcess> program;
    std::chrono::steady_clock::time_point startedAt;
    termios modesAtStart{};
    mutable std::mutex lock;
    std::string output;
    bool reading = true;
    bool stopping = false;
    bool drained = false;  // every byte read, and the terminal closed by the program
    std::thread reader;
};

// The modes in the form `stty -g` gives them, to compare and to show.
std::string ModesText(const termios& modes);
