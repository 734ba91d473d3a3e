// What a frame of the game costs on a terminal: the real game in a pseudo-terminal, and the
// same console calls replayed through the game's console, ncurses and a literal port; how soon
// Esc ends the game; then microbenchmarks of the presenter and the key decoder.
//
// --check: exit with 1 where the bytes, write() calls, instructions or system calls per steady
// frame miss their goals, the figures that do not depend on the machine's speed; times never fail
// it.

#include "CConsoleRecording.h"
#include "CFrameEncoder.h"
#include "CPseudoTerminal.h"
#include "CVtScreen.h"
#include "CallgrindCounts.h"
#include "LinkFigures.h"
#include "LinkRun.h"
#include "Microbenchmarks.h"
#include "Replay.h"
#include "Statistics.h"
#include "TerminalRun.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Each encoder replays the recording this many times; its CPU time is the median of all.
constexpr int replayRuns = 5;
// The goals for a steady frame at 80x25: a byte above the fewest that draw the median frame
// (paddle_frame_floor: 45, the solid cells spaces in their colour), and as far above the fewest
// on average (48.7).
constexpr double mostMedianBytes = 46;
constexpr double mostMeanBytes = 50;
constexpr double mostWrites = 1;
constexpr double mostInstructions = 20000;  // median, counted by callgrind
constexpr double mostSystemCalls = 4;       // median
// Esc is pressed this many times, each in a game of its own after the settling frames, at a
// random moment of the 50 ms frame.
constexpr int escPresses = 10;
constexpr double frameMs = 50;

struct COptions {
    int frames = 200;
    bool check = false;
};

struct CEncoding {
    std::string name;
    CEncoderMaker make;
    std::vector<double> bytes;  // per steady frame
    std::vector<double> writes;
    std::vector<double> cpuUs;  // per steady frame and run
};

// The frames from the first steady one up to `frames`, by what `take` makes of each.
template <typename Value, typename Take>
std::vector<double> Steady(const std::vector<Value>& perFrame, int frames, Take take)
{
    std::vector<double> values;
    for (int frame = settlingFrames + 1; frame <= frames && frame < static_cast<int>(perFrame.size()); ++frame)
        values.push_back(take(perFrame, static_cast<std::size_t>(frame)));
    return values;
}

std::optional<COptions> ParseOptions(int argc, char** argv)
{
    COptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--check") == 0) {
            options.check = true;
            continue;
        }
        const char* value = nullptr;
        if (std::strncmp(argv[i], "--frames=", 9) == 0)
            value = argv[i] + 9;
        else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            value = argv[++i];
        char* end = nullptr;
        const long number = value != nullptr ? std::strtol(value, &end, 10) : 0;
        if (value == nullptr || *end != '\0' || number <= settlingFrames || number > 100000) {
            std::fprintf(stderr,
                         "usage: %s [--frames=N] [--check] [Google Benchmark options]\n"
                         "  N: frames to play, more than %d (default 200)\n"
                         "  --check: exit with 1 where the bytes, write() calls, instructions or system calls per frame\n"
                         "    miss their goals\n",
                         argv[0], settlingFrames);
            return std::nullopt;
        }
        options.frames = static_cast<int>(number);
    }
    return options;
}

void ReplayEncodings(const std::vector<CConsoleFrame>& recording, int frames, std::vector<CEncoding>& encodings)
{
    auto cpu = [](const std::vector<CFrameCost>& costs, std::size_t i) { return costs[i].cpuUs; };
    auto bytes = [](const std::vector<CFrameCost>& costs, std::size_t i) { return static_cast<double>(costs[i].bytes); };
    auto writes = [](const std::vector<CFrameCost>& costs, std::size_t i) { return static_cast<double>(costs[i].writes); };
    // The runs take turns, so that whatever else the machine does falls on all of them alike.
    for (int run = 0; run < replayRuns; ++run)
        for (CEncoding& encoding : encodings) {
            const std::vector<CFrameCost> costs = Replay(recording, encoding.make);
            const std::vector<double> runCpu = Steady(costs, frames, cpu);
            encoding.cpuUs.insert(encoding.cpuUs.end(), runCpu.begin(), runCpu.end());
            encoding.bytes = Steady(costs, frames, bytes);
            encoding.writes = Steady(costs, frames, writes);
        }
}

// The figures of the game's own run that the targets are about.
struct CRunFigures {
    std::vector<double> bytes;
    std::vector<double> writes;
    std::vector<double> cpuUs;
    std::vector<double> periodsMs;
};

CRunFigures Figures(const CTerminalRun& run, int frames)
{
    using CFrames = std::vector<CTerminalFrame>;
    CRunFigures figures;
    figures.bytes =
        Steady(run.frames, frames, [](const CFrames& f, std::size_t i) { return static_cast<double>(f[i].bytes.size()); });
    figures.writes = Steady(run.frames, frames, [](const CFrames& f, std::size_t i) { return static_cast<double>(f[i].writes); });
    figures.cpuUs = Steady(run.frames, frames, [](const CFrames& f, std::size_t i) { return f[i].cpuUs; });
    figures.periodsMs =
        Steady(run.frames, frames, [](const CFrames& f, std::size_t i) { return f[i].startMs - f[i - 1].startMs; });
    return figures;
}

// From Esc to the end of the game, each in a game of its own with Esc at a random moment of the
// frame. It is timed from outside, from the key written to the terminal closing, so that it
// holds however the console reads keys.
std::vector<double> EscLatencies(const CVtScreen& intro)
{
    std::mt19937 random(27);  // the same moments in every run, so that runs compare
    std::uniform_real_distribution<double> moment(0, frameMs);
    std::vector<double> latencies;
    for (int press = 0; press < escPresses; ++press) {
        const CTerminalRun run = RunInTerminal({PADDLE_PROGRAM}, settlingFrames + 1, intro, moment(random));
        if (!run.failure.empty() || run.escToEndMs < 0)
            throw std::runtime_error(std::string(PADDLE_PROGRAM) + ": " +
                                     (run.failure.empty() ? "Esc did not end the game" : run.failure));
        latencies.push_back(run.escToEndMs);
    }
    return latencies;
}

void ReportRun(const CTerminalRun& run, const CRunFigures& figures, const std::vector<std::string>& replayed, int frames,
               const std::vector<double>& escLatencies)
{
    int same = 0;
    int compared = 0;
    for (std::size_t frame = 1; frame <= static_cast<std::size_t>(frames) && frame < run.frames.size() && frame < replayed.size();
         ++frame) {
        ++compared;
        same += run.frames[frame].bytes == replayed[frame] ? 1 : 0;
    }
    std::printf("\nThe game (%s) in an 80x25 pseudo-terminal, TERM=xterm-256color, LC_ALL=C.UTF-8:\n"
                "%d frames, the figures of frames %d to %d\n",
                PADDLE_PROGRAM, frames, settlingFrames + 1, frames);
    std::printf("  introduction box complete      %.2f ms after the start\n", run.introMs);
    std::printf("  bytes per frame                median %.0f, mean %.2f, max %.0f\n", Median(figures.bytes), Mean(figures.bytes),
                Maximum(figures.bytes));
    std::printf("  write() calls per frame        median %.0f, max %.0f\n", Median(figures.writes), Maximum(figures.writes));
    std::printf("  CPU time per frame             median %.1f us, max %.1f us (the whole loop: keys polled, drawn, "
                "shown, slept)\n",
                Median(figures.cpuUs), Maximum(figures.cpuUs));
    std::printf("  frame period                   median %.3f ms, p95 %.3f ms, max %.3f ms\n", Median(figures.periodsMs),
                Percentile(figures.periodsMs, 0.95), Maximum(figures.periodsMs));
    std::printf("  CPU time, whole run            %.1f ms\n", run.cpuMs);
    std::printf("  peak memory (max RSS)          %ld KiB\n", run.maxRssKb);
    std::printf("  exit code                      %d\n", run.exitCode);
    std::printf("  frames the same as replayed    %d of %d, byte for byte\n", same, compared);
    int requests = 0;
    for (int frame = settlingFrames + 1; frame <= frames && frame < static_cast<int>(run.frames.size()); ++frame)
        requests += run.frames[static_cast<std::size_t>(frame)].requests;
    const double requestBytes = static_cast<double>(requests * static_cast<int>(CPseudoTerminal::positionRequest.size()));
    std::printf("  cursor position requests       %d in those frames, %.2f bytes a frame besides the above "
                "(the terminal answering at once)\n",
                requests, requestBytes / (frames - settlingFrames));
    std::printf("  Esc alone to the game's end    median %.1f ms, %.1f to %.1f ms (%zu presses at random moments of the frame)\n",
                Median(escLatencies), Minimum(escLatencies), Maximum(escLatencies), escLatencies.size());
}

// Instructions and system calls per steady frame, each counted in a run of its own under
// callgrind: the real game, the same frames through ncurses, and the floor, a program that writes
// the game's bytes at the game's pace, one write() a frame.
struct CCounted {
    std::string name;
    CFrameCounts counts;
};

std::vector<CCounted> CountFramesOfEach(int frames, const CVtScreen& intro, const std::string& ncursesVersion)
{
    const std::string replayFrame = "ShowReplayedFrame*";
    std::vector<CCounted> counted;
    // The game's frames are cut at their write(), one a steady frame: its own functions may be
    // inlined where they are called.
    counted.push_back({"the game (the real binary)", CountFrames({PADDLE_PROGRAM}, "write", frames, intro)});
    if (!ncursesVersion.empty())
        counted.push_back({ncursesVersion + " (replayed)",
                           CountFrames({PADDLE_REPLAY, "ncurses", std::to_string(frames)}, replayFrame, frames, intro)});
    counted.push_back({"the floor (its bytes alone)",
                       CountFrames({PADDLE_REPLAY, "floor", std::to_string(frames)}, replayFrame, frames, intro)});
    return counted;
}

void ReportCounts(const std::vector<CCounted>& counted, double gameCpuUs, double floorCpuUs)
{
    std::printf("\nPer steady frame, counted by valgrind's callgrind, each from a frame's start to the next one's, its wait\n"
                "included (the system calls without the clock's, which the vDSO answers with none):\n");
    std::printf("  %-30s %12s %9s %9s   %12s %6s %5s\n", "", "instructions", "mean", "max", "system calls", "mean", "max");
    for (const CCounted& each : counted) {
        if (!each.counts.failure.empty()) {
            std::printf("  %-30s not counted: %s\n", each.name.c_str(), each.counts.failure.c_str());
            continue;
        }
        const CFrameCounts& counts = each.counts;
        std::printf("  %-30s %12.0f %9.0f %9.0f   %12.0f %6.2f %5.0f\n", each.name.c_str(), Median(counts.instructions),
                    Mean(counts.instructions), Maximum(counts.instructions), Median(counts.systemCalls), Mean(counts.systemCalls),
                    Maximum(counts.systemCalls));
    }
    std::printf("  CPU per steady frame (the whole loop), the game against the floor in the same terminal: median %.1f us "
                "against %.1f us, %.2f times\n",
                gameCpuUs, floorCpuUs, floorCpuUs > 0 ? gameCpuUs / floorCpuUs : 0.0);
}

void ReportEncodings(const std::vector<CEncoding>& encodings)
{
    std::printf("\nThe same console calls replayed in this process on a pseudo-terminal, per frame "
                "(CPU: median of %d runs):\n",
                replayRuns);
    std::printf("  %-24s %7s %6s %5s %8s %5s %8s   %s\n", "", "bytes", "mean", "max", "write()", "max", "CPU us",
                "against the literal port: bytes, write(), CPU");
    const CEncoding& literal = encodings.back();
    for (const CEncoding& encoding : encodings)
        std::printf("  %-24s %7.0f %6.2f %5.0f %8.0f %5.0f %8.2f   %.3f, %.3f, %.3f\n", encoding.name.c_str(),
                    Median(encoding.bytes), Mean(encoding.bytes), Maximum(encoding.bytes), Median(encoding.writes),
                    Maximum(encoding.writes), Median(encoding.cpuUs), Median(encoding.bytes) / Median(literal.bytes),
                    Median(encoding.writes) / Median(literal.writes), Median(encoding.cpuUs) / Median(literal.cpuUs));
}

// Over a slow link and over far ones: the game as it paces its frames by the terminal's answers,
// on virtual time, against the other encoders writing every frame of a game of the same length as
// it comes.
void ReportSlowLinks(const std::vector<CEncoding>& encodings, const std::vector<std::vector<long long>>& frameBytes)
{
    struct CBenchLink {
        const char* name;
        CLink link;
    };
    const CBenchLink links[] = {
        {"9,600 baud", {960}},
        {"2,400 baud", {240}},
        {"100,000 B/s, 50 ms away", {100000, 0, 50}},
        {"100,000 B/s, 100 ms away", {100000, 0, 100}},
        {"100,000 B/s, 250 ms away", {100000, 0, 250}},
    };
    std::printf("\nOver a slow link that holds what it is sent, or a far one (the time across each way), the terminal "
                "answering\nrequests (virtual time; Space once the introduction box is on the screen, Tab at 5, 6, 15, "
                "16, 25 and 26 s;\nframes shown from 10 to 30 s, the rest from 10 s on):\n");
    std::printf("  %-26s %-24s %15s %12s   %s\n", "", "", "frames a second", "most behind", "Tab to the screen, median and max");
    for (const CBenchLink& link : links) {
        const char* shown = link.name;
        auto report = [&](const char* name, double framesPerSecond, long long mostBehind, const std::vector<long long>& keys) {
            std::printf("  %-26s %-24s %15.1f %9lld ms   %lld ms, %lld ms\n", shown, name, framesPerSecond, mostBehind,
                        MedianKeyMs(keys), *std::max_element(keys.begin(), keys.end()));
            shown = "";
        };
        const CLinkRun game = PlayOverALink(link.link);
        report("the game", game.framesPerSecond, game.mostBehindMs, game.keyMs);
        for (std::size_t encoding = 1; encoding < encodings.size(); ++encoding) {
            const CLinkFigures figures = LinkFiguresOf(frameBytes[encoding], link.link.bytesPerSecond, link.link.delayMs);
            report(encodings[encoding].name.c_str(), figures.framesPerSecond, figures.mostBehindMs, figures.keyMs);
        }
    }
}

// The bytes of each presentation, for a game long enough for the slow-link figures.
std::vector<long long> FrameBytes(const std::vector<CConsoleFrame>& recording, const CEncoderMaker& make)
{
    std::vector<long long> bytes;
    for (const CFrameCost& cost : Replay(recording, make))
        bytes.push_back(cost.bytes);
    return bytes;
}

const char* Verdict(bool met)
{
    return met ? "met" : "MISSED";
}

// The targets, met or missed; true where the goals for bytes, write() calls, instructions and
// system calls, which are the same on every machine of a kind, are met.
bool ReportTargets(const CTerminalRun& run, const CRunFigures& figures, const CEncoding& game, const CEncoding* ncurses,
                   const CFrameCounts& counts)
{
    const double writes = Maximum(game.writes);
    const double median = Median(game.bytes);
    const double mean = Mean(game.bytes);
    const double period = Median(figures.periodsMs);
    const bool writesMet = writes <= mostWrites;
    const bool medianMet = median <= mostMedianBytes;
    const bool meanMet = mean <= mostMeanBytes;
    const bool counted = counts.failure.empty();
    const bool instructionsMet = counted && Median(counts.instructions) <= mostInstructions;
    const bool systemCallsMet = counted && Median(counts.systemCalls) <= mostSystemCalls;
    std::printf("\nTargets at 80x25:\n");
    std::printf("  one write() per frame                        %s (max %.0f)\n", Verdict(writesMet), writes);
    std::printf("  bytes per frame, median at most %.0f           %s (%.0f)\n", mostMedianBytes, Verdict(medianMet), median);
    std::printf("  bytes per frame, mean at most %.0f             %s (%.2f)\n", mostMeanBytes, Verdict(meanMet), mean);
    std::printf("  instructions per frame, median at most %.0f %s (%.0f)\n", mostInstructions, Verdict(instructionsMet),
                counted ? Median(counts.instructions) : 0.0);
    std::printf("  system calls per frame, median at most %.0f     %s (%.0f)\n", mostSystemCalls, Verdict(systemCallsMet),
                counted ? Median(counts.systemCalls) : 0.0);
    if (ncurses != nullptr)
        std::printf("  CPU per frame below ncurses                  %s (%.2f us against %.2f us)\n",
                    Verdict(Median(game.cpuUs) < Median(ncurses->cpuUs)), Median(game.cpuUs), Median(ncurses->cpuUs));
    else
        std::printf("  CPU per frame below ncurses                  not measured: built without ncurses\n");
    std::printf("  frame period median within 0.3 ms of 50 ms   %s (%.3f ms)\n", Verdict(std::abs(period - frameMs) <= 0.3),
                period);
    std::printf("  introduction box within 5 ms of the start    %s (%.2f ms)\n\n", Verdict(run.introMs <= 5), run.introMs);
    return writesMet && medianMet && meanMet && instructionsMet && systemCallsMet;
}

int Run(const COptions& options)
{
    // The locale and the terminal type the game is measured in, for the replays too: the consoles
    // draw UTF-8, on pseudo-terminals taken for xterm's (which erases in the background colour).
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("TERM", "xterm-256color", 1);
    std::setlocale(LC_ALL, "");

    const int frames = options.frames;
    const std::vector<CConsoleFrame> recording = RecordGame(frames);
    std::vector<std::string> replayed;
    Replay(recording, [&](int fd) { return MakeGameEncoder(fd, &replayed); });
    CVtScreen intro(80, 25);
    intro.Feed(replayed.front());

    const CTerminalRun run = RunInTerminal({PADDLE_PROGRAM}, frames, intro);
    if (!run.failure.empty()) {
        std::fprintf(stderr, "%s: %s\n", PADDLE_PROGRAM, run.failure.c_str());
        return 1;
    }
    const std::vector<double> escLatencies = EscLatencies(intro);

    std::vector<CEncoding> encodings;
    encodings.push_back({"the game's console", [](int fd) { return MakeGameEncoder(fd); }, {}, {}, {}});
    const std::string ncursesVersion = NcursesVersion();
    if (!ncursesVersion.empty())
        encodings.push_back({ncursesVersion, MakeNcursesEncoder, {}, {}, {}});
    encodings.push_back({"literal port", MakeLiteralEncoder, {}, {}, {}});
    ReplayEncodings(recording, frames, encodings);

    const CRunFigures figures = Figures(run, frames);
    ReportRun(run, figures, replayed, frames, escLatencies);
    ReportEncodings(encodings);
    const CTerminalRun floorRun = RunInTerminal({PADDLE_REPLAY, "floor", std::to_string(frames)}, frames, intro);
    if (!floorRun.failure.empty())
        throw std::runtime_error(std::string(PADDLE_REPLAY) + ": " + floorRun.failure);
    const std::vector<CCounted> counted = CountFramesOfEach(frames, intro, ncursesVersion);
    ReportCounts(counted, Median(figures.cpuUs), Median(Figures(floorRun, frames).cpuUs));
    const std::vector<CConsoleFrame> longRecording = RecordGame(static_cast<int>(linkEscAt / frameMs) + 20);
    std::vector<std::vector<long long>> frameBytes;
    for (const CEncoding& encoding : encodings)
        frameBytes.push_back(FrameBytes(longRecording, encoding.make));
    ReportSlowLinks(encodings, frameBytes);
    const bool goalsMet =
        ReportTargets(run, figures, encodings.front(), ncursesVersion.empty() ? nullptr : &encodings[1], counted.front().counts);

    RegisterMicrobenchmarks(recording, settlingFrames + 1, frames);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (options.check && !goalsMet) {
        std::fprintf(stderr, "paddle_bench --check: the bytes, write() calls, instructions or system calls per frame miss "
                             "their goals\n");
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const std::optional<COptions> options = ParseOptions(argc, argv);
    if (!options)
        return 2;
    try {
        return Run(*options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        return 1;
    }
}
