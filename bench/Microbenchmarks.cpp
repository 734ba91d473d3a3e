#include "Microbenchmarks.h"

#include "console/emulated/CKeyDecoder.h"
#include "console/emulated/CPresenter.h"
#include "console/emulated/CScreenBuffer.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int columns = 80;
constexpr int rows = 25;

// A presenter and a screen buffer brought to the state of the frame before `first`: the court
// drawn and shown.
struct CPresentedGame {
    CScreenBuffer screen{columns, rows};
    CPresenter presenter{true, columns, rows};

    CPresentedGame(const std::vector<CConsoleFrame>& recording, int first)
    {
        for (int frame = 0; frame < first; ++frame)
            Present(recording[static_cast<std::size_t>(frame)]);
    }
    std::size_t Present(const CConsoleFrame& frame)
    {
        for (const CConsoleCall& call : frame)
            ApplyCall(screen, call);
        return presenter.Present(screen).size();
    }
};

// The game's steady frames one after the other, from the last back to the first again: the
// calls of a frame applied to the buffer, then presented.
void PresentSteadyFrame(benchmark::State& state, const std::vector<CConsoleFrame>* recording, int first, int last)
{
    CPresentedGame game(*recording, first);
    int frame = first;
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes += game.Present((*recording)[static_cast<std::size_t>(frame)]);
        frame = frame == last ? first : frame + 1;
    }
    state.counters["bytes/frame"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

// What a presentation costs when nothing has changed: the rows compared with the last ones.
void PresentUnchangedFrame(benchmark::State& state, const std::vector<CConsoleFrame>* recording, int first)
{
    CPresentedGame game(*recording, first);
    for (auto _ : state)
        benchmark::DoNotOptimize(game.presenter.Present(game.screen).size());
}

// As many whole key presses as fit in the 64 bytes the console reads at a time, of keys a
// player holds down: the arrows in both cursor modes and with Ctrl, F1, Tab, letters and a
// two-byte character.
std::string KeyBurst()
{
    const std::string keys = std::string("\x1b[A\x1b[B\x1bOA\x1bOB\x1b[1;5A\x1bOP\tHP;") + "\xc3\xa9";
    std::string burst;
    while (burst.size() + keys.size() <= 64)
        burst += keys;
    return burst;
}

void DecodeKeyBurst(benchmark::State& state)
{
    const std::string burst = KeyBurst();
    const auto* bytes = reinterpret_cast<const unsigned char*>(burst.data());
    CKeyDecoder decoder;
    std::vector<CKey> keys;
    long long now = 0;
    for (auto _ : state) {
        decoder.Feed(bytes, static_cast<int>(burst.size()), ++now, keys);
        benchmark::DoNotOptimize(keys.back());
        keys.clear();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(burst.size()));
}

}  // namespace

void RegisterMicrobenchmarks(const std::vector<CConsoleFrame>& recording, int first, int last)
{
    benchmark::RegisterBenchmark("PresentSteadyFrame", PresentSteadyFrame, &recording, first, last);
    benchmark::RegisterBenchmark("PresentUnchangedFrame", PresentUnchangedFrame, &recording, first);
    benchmark::RegisterBenchmark("DecodeKeyBurst", DecodeKeyBurst);
}
