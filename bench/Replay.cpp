#include "Replay.h"

#include "CPseudoTerminal.h"
#include "ProcessInfo.h"
#include "Statistics.h"

#include <atomic>
#include <cerrno>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

// A pseudo-terminal of the game's size whose output a thread of its own reads as it comes, so
// that no write waits for room; the thread writes nothing.
class CDrainedTerminal {
public:
    CDrainedTerminal() : reader([this] { Read(); }) {}
    ~CDrainedTerminal()
    {
        stop = true;
        reader.join();
    }
    CDrainedTerminal(const CDrainedTerminal&) = delete;
    CDrainedTerminal& operator=(const CDrainedTerminal&) = delete;

    int Slave() const { return terminal.Slave(); }

private:
    void Read() const
    {
        char bytes[4096];
        while (!stop) {
            pollfd output{terminal.Master(), POLLIN, 0};
            if (poll(&output, 1, pollMs) > 0 && read(terminal.Master(), bytes, sizeof bytes) < 0 && errno != EINTR &&
                errno != EAGAIN)
                return;
        }
    }

    static constexpr int pollMs = 10;  // how soon the thread notices it should stop
    CPseudoTerminal terminal{80, 25};
    std::atomic<bool> stop = false;
    std::thread reader;
};

}  // namespace

std::vector<CFrameCost> Replay(const std::vector<CConsoleFrame>& frames, const CEncoderMaker& make)
{
    CDrainedTerminal terminal;
    std::vector<CFrameCost> costs;
    {
        const std::unique_ptr<CFrameEncoder> encoder = make(terminal.Slave());
        for (const CConsoleFrame& frame : frames) {
            const CWriteCounts before = ThreadWriteCounts();
            const double start = ThreadCpuUs();
            for (const CConsoleCall& call : frame)
                encoder->Apply(call);
            encoder->Show();
            const double end = ThreadCpuUs();
            const CWriteCounts after = ThreadWriteCounts();
            costs.push_back({after.calls - before.calls, after.bytes - before.bytes, end - start});
        }
    }
    return costs;
}
