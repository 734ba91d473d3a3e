// The real binary's command line: -h or --help and -V or --version answer on standard output and
// end with status 0 without touching the terminal, whether standard output is the terminal, a
// file beside it, or there is no terminal at all; an answer that standard output does not take is
// an error; any other argument is ignored and the game plays.
#include "CPtyProcess.h"
#include "CScratchDirectory.h"
#include "GameScreen.h"
#include "PollUntil.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

enum class EWhere { terminal, outputToFile, noTerminal };

const char* Describe(EWhere where)
{
    switch (where) {
    case EWhere::terminal:
        return "on the terminal";
    case EWhere::outputToFile:
        return "output to a file";
    case EWhere::noTerminal:
        return "no terminal";
    }
    return "";
}

std::string FileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A run of the program that must answer and end: its status, its standard output, and the
// terminal's modes before and after.
struct CAnswered {
    std::optional<int> status;
    std::string output;
    std::string modesBefore;
    std::string modesAfter;
};

CAnswered RunToAnswer(const std::vector<std::string>& arguments, EWhere where)
{
    const CScratchDirectory directory("command-line");
    CPtyProcess::COptions options;
    if (where != EWhere::terminal)
        options.standardOutput = directory.Path() + "/output";
    options.noTerminal = where == EWhere::noTerminal;
    std::vector<std::string> command{PADDLE_BINARY};
    command.insert(command.end(), arguments.begin(), arguments.end());
    CPtyProcess program(command, options);
    CAnswered run;
    run.status = program.Wait(5s);
    run.modesBefore = ModesText(program.ModesAtStart());
    run.modesAfter = ModesText(program.Modes());
    if (where == EWhere::terminal) {
        // The terminal's output processing sends every line feed as CR LF.
        const std::string shown = program.Output();
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (shown[i] != '\r' || i + 1 == shown.size() || shown[i + 1] != '\n')
                run.output += shown[i];
    } else {
        run.output = FileText(options.standardOutput);
        EXPECT_EQ(program.Output(), "") << "the terminal was written to";
    }
    return run;
}

void ExpectAnsweredCleanly(const CAnswered& run)
{
    ASSERT_TRUE(run.status.has_value()) << "it did not end: it played instead of answering";
    EXPECT_EQ(*run.status, 0);
    EXPECT_EQ(run.modesAfter, run.modesBefore) << "the terminal's modes changed";
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << "an escape sequence in: " << run.output;
}

constexpr EWhere everywhere[] = {EWhere::terminal, EWhere::outputToFile, EWhere::noTerminal};

TEST(CommandLine, VersionPrintsTheProjectsVersion)
{
    // Among other arguments too, the first of the help and the version is the one answered.
    const std::vector<std::vector<std::string>> commandLines = {
        {"--version"}, {"-V"}, {"-x", "--version", "--help"}, {"-x", "-V", "-h"}};
    for (const auto& arguments : commandLines)
        for (const EWhere where : everywhere) {
            SCOPED_TRACE(std::string(Describe(where)) + ", " + arguments.front());
            const CAnswered run = RunToAnswer(arguments, where);
            ExpectAnsweredCleanly(run);
            EXPECT_EQ(run.output, "paddle " PADDLE_VERSION "\n");
        }
}

TEST(CommandLine, HelpPrintsTheUsageTheKeysAndTheManualPage)
{
    const std::vector<std::vector<std::string>> commandLines = {{"--help", "--version"}, {"-h", "-V"}};
    for (const auto& arguments : commandLines)
        for (const EWhere where : everywhere) {
            SCOPED_TRACE(std::string(Describe(where)) + ", " + arguments.front());
            const CAnswered run = RunToAnswer(arguments, where);
            ExpectAnsweredCleanly(run);
            const std::string& text = run.output;
            EXPECT_EQ(text.rfind("Usage: paddle [-h | --help | -V | --version]\n", 0), 0u) << text;
            for (const char* key : {"Up, Down", "Tab", "F1", "Esc", "man paddle"})
                EXPECT_NE(text.find(key), std::string::npos) << key << " missing from: " << text;
            ASSERT_FALSE(text.empty());
            EXPECT_EQ(text.back(), '\n');
            std::size_t lineStart = 0;
            for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', lineStart)) {
                EXPECT_LE(end - lineStart, 80u) << "a line wider than the terminal: " << text.substr(lineStart, end - lineStart);
                lineStart = end + 1;
            }
        }
}

// A standard output that takes nothing, and the reason the program must give for it.
struct CUnwritableOutput {
    const char* name;
    const char* device;  // null: the descriptor closed
    int error;
};
constexpr CUnwritableOutput unwritableOutputs[] = {
    {"a full device", "/dev/full", ENOSPC},
    {"closed", nullptr, EBADF},
};

TEST(CommandLine, AnAnswerThatStandardOutputDoesNotTakeIsAnError)
{
    for (const char* argument : {"-h", "--help", "-V", "--version"})
        for (const CUnwritableOutput& unwritable : unwritableOutputs) {
            SCOPED_TRACE(std::string(argument) + ", standard output " + unwritable.name);
            CPtyProcess::COptions options;
            options.standardOutput = unwritable.device != nullptr ? unwritable.device : "";
            options.standardOutputClosed = unwritable.device == nullptr;
            CPtyProcess program({PADDLE_BINARY, argument}, options);
            const std::optional<int> status = program.Wait(5s);
            ASSERT_TRUE(status.has_value()) << "it did not end: it played instead of answering";
            EXPECT_EQ(*status, 1);
            // Standard error is the terminal, whose output processing sends the line feed as CR LF.
            EXPECT_EQ(program.Output(), "paddle: write error: " + std::string(std::strerror(unwritable.error)) + "\r\n");
            EXPECT_EQ(ModesText(program.Modes()), ModesText(program.ModesAtStart())) << "the terminal's modes changed";
        }
}

TEST(CommandLine, AnyOtherArgumentIsIgnoredAndTheGamePlays)
{
    CPtyProcess program({PADDLE_BINARY, "-v", "-H", "help", "--help=no", "-version"}, {});
    ASSERT_TRUE(PollUntil([&] { return ShownBox(program.Screen()) == &introBox; }))
        << "no introduction box; the terminal was shown: " << program.Output();
    program.Type("\x1b");
    EXPECT_EQ(program.Wait(), 0) << "the game did not end with 0 on Esc";
    EXPECT_EQ(ModesText(program.Modes()), ModesText(program.ModesAtStart()));
}

}  // namespace
