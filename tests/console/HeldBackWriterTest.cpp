// The writes of the process's terminal, which never wait: on a scripted device that takes part of
// a write, asks for the rest later (EAGAIN), is interrupted (EINTR) or has gone, what reaches it,
// what is held back, and how the way out finishes it within its deadline, on a virtual clock.
#include "CaseName.h"
#include "console/emulated/tty/CHeldBackWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <utility>
#include <vector>

namespace {

// What the device does with one write: takes up to `take` bytes (0: none, as a terminal that has
// gone), or fails with `error`.
struct CAnswer {
    int take;
    int error;
};
constexpr CAnswer all{INT_MAX, 0};
constexpr CAnswer again{-1, EAGAIN};
constexpr CAnswer interrupted{-1, EINTR};
constexpr CAnswer gone{-1, EIO};
constexpr CAnswer closed{0, 0};
constexpr CAnswer Take(int count)
{
    return {count, 0};
}

// Answers each write by the script, its last answer over and over (all bytes taken where it is
// empty), on a clock that moves only when the writer pauses.
class CScriptedDevice final : public CHeldBackWriter::CDevice {
public:
    explicit CScriptedDevice(std::vector<CAnswer> answers) : script(std::move(answers)) {}

    ssize_t Write(const char* bytes, std::size_t size) override
    {
        const CAnswer answer = script.empty() ? all : script[std::min(next++, script.size() - 1)];
        if (answer.take < 0) {
            errno = answer.error;
            return -1;
        }
        const std::size_t count = std::min(size, static_cast<std::size_t>(answer.take));
        taken.append(bytes, count);
        return static_cast<ssize_t>(count);
    }
    long long Now() override { return now; }
    void Pause(int milliseconds) override
    {
        now += milliseconds;
        ++pauses;
    }

    std::vector<CAnswer> script;
    std::size_t next = 0;
    std::string taken;  // what reached the terminal, in order
    long long now = 0;
    int pauses = 0;
};

// Every case writes two frames, then takes the way out: the output held back finished, then the
// exit sequence drained, both by the same deadline.
constexpr char firstFrame[] = "frame one;";
constexpr char secondFrame[] = "frame two;";
constexpr char exitSequence[] = "exit";
constexpr long long deadline = 100;

struct CWriterCase {
    const char* name;
    std::vector<CAnswer> script;
    std::string heldBack;  // after the two frames
    std::string taken;     // at the end
    int pauses;            // of CHeldBackWriter::retryMs each
};

class HeldBackWriter : public ::testing::TestWithParam<CWriterCase> {};

TEST_P(HeldBackWriter, WritesWhatTheTerminalTakesAndHoldsBackTheRest)
{
    const CWriterCase& writerCase = GetParam();
    CScriptedDevice device(writerCase.script);
    CHeldBackWriter writer(device);
    writer.Write(firstFrame, sizeof firstFrame - 1);
    writer.Write(secondFrame, sizeof secondFrame - 1);
    EXPECT_EQ(writer.HeldBack(), writerCase.heldBack.size());
    EXPECT_EQ(device.pauses, 0) << "a write waited";

    writer.Finish(deadline);
    writer.Drain(exitSequence, sizeof exitSequence - 1, deadline);
    EXPECT_EQ(device.taken, writerCase.taken);
    EXPECT_EQ(device.pauses, writerCase.pauses);
    EXPECT_LE(device.now, deadline) << "the way out went on past its deadline";
}

const std::string frames = std::string(firstFrame) + secondFrame;
const std::string everything = frames + exitSequence;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Console, HeldBackWriter, ::testing::Values(
    CWriterCase{"AllTakenAtOnce",           {},                                       "",                     everything, 0},
    CWriterCase{"AByteAtATime",             {Take(1)},                                "",                     everything, 0},
    // The rest of a part taken waits, and the next frame goes out behind it.
    CWriterCase{"PartTakenTheRestHeldBack", {Take(6), again, again, all},             "one;frame two;",       everything, 0},
    CWriterCase{"NothingTakenAllHeldBack",  {again, again, all},                      "frame one;frame two;", everything, 0},
    // An interrupted write is tried again at once.
    CWriterCase{"InterruptedTriedAgain",    {interrupted, Take(3), interrupted, all}, "",                     everything, 0},
    // A terminal that has gone takes nothing more: its bytes are dropped, and nothing waits.
    CWriterCase{"GoneDropsTheBytes",        {gone},                                   "",                     "",         0},
    CWriterCase{"NoneTakenIsGone",          {closed},                                 "",                     "",         0},
    CWriterCase{"GoneOnTheWayOut",          {again, again, gone},                     "frame one;frame two;", "",         0},
    // The way out tries again every few milliseconds until the terminal takes the bytes...
    CWriterCase{"FinishedOnceTaken",        {again, again, again, again, all},        "frame one;frame two;", everything, 2},
    CWriterCase{"FinishedInParts",          {again, again, Take(4), again, all},      "frame one;frame two;", everything, 1},
    // ...or its deadline has passed: then the bytes left are given up.
    CWriterCase{"GivenUpAtTheDeadline",     {again},                                  "frame one;frame two;", "",         10},
    CWriterCase{"ExitSequenceGivenUp",      {again, again, all, again},               "frame one;frame two;", frames,     10}),
    CaseName<CWriterCase>);
// clang-format on

}  // namespace
