/*
 * Measures what each frame costs an encoder by running it on a pseudo-terminal inside this
 * process. The encoder writes to the slave side on the calling thread while a second thread
 * empties the master side and throws the bytes away. Counters and CPU clock are both read for the
 * calling thread alone, so the reader's work stays out of the figures.
 */
#include "Replay.h"

#include "ProcessStats.h"

#include <atomic>
#include <cerrno>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace {

// A pseudo-terminal of the game's size whose output a thread of its own reads as it comes, so
// that no write waits for room; the thread writes nothing.
class CPseudoTerminal {
public:
    CPseudoTerminal()
    {
        winsize size{};
        size.ws_col = 80;
        size.ws_row = 25;
        if (openpty(&master, &slave, nullptr, nullptr, &size) != 0)
            throw std::runtime_error("no pseudo-terminal to replay on");
        // Started last, once the descriptor it reads is open.
        reader = std::thread([this] { Read(); });
    }
    ~CPseudoTerminal()
    {
        // The order matters: the flag ends the loop within about one poll timeout, and the
        // descriptors are closed only when the thread no longer uses them.
        stop = true;
        reader.join();
        close(slave);
        close(master);
    }
    CPseudoTerminal(const CPseudoTerminal&) = delete;
    CPseudoTerminal& operator=(const CPseudoTerminal&) = delete;

    int Slave() const { return slave; }

private:
    void Read() const
    {
        char bytes[4096];
        while (!stop) {
            // The timeout lets the loop look at the flag even when no output comes; a plain read
            // could block for good and hang the join.
            pollfd output{master, POLLIN, 0};
            if (poll(&output, 1, pollMs) > 0 && read(master, bytes, sizeof bytes) < 0 && errno != EINTR)
                return;
        }
    }

    static constexpr int pollMs = 10;  // how soon the thread notices it should stop
    int master = -1;
    int slave = -1;
    std::atomic<bool> stop = false;
    std::thread reader;
};

}  // namespace

std::vector<CFrameCost> Replay(const std::vector<CConsoleFrame>& frames, const CEncoderMaker& make)
{
    CPseudoTerminal terminal;
    std::vector<CFrameCost> costs;
    {
        // The inner block destroys the encoder while the terminal is still being read, so whatever
        // it writes on closing finds a reader. Its set-up and closing output fall outside the
        // frames' costs.
        const std::unique_ptr<CFrameEncoder> encoder = make(terminal.Slave());
        for (const CConsoleFrame& frame : frames) {
            // The counters are read outside the two clock readings, so that opening and parsing
            // the /proc file isn't charged to the frame.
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
