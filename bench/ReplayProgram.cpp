// The game's frames drawn on this program's terminal (standard input and output) at the game's
// pace, so that the benchmark measures other ways of drawing them as it measures the game, in a
// process of their own: `floor`, the game's own bytes written as they are, one write() a frame;
// `ncurses`, the game's console calls drawn through ncurses. Frame 0, the introduction box, is
// drawn at once; a key starts the frames, one every 50 ms; Esc ends the program.
// ShowReplayedFrame draws each frame, the point where the benchmark cuts callgrind's counts.
//
// Usage: paddle_replay floor|ncurses FRAMES

#include "CConsoleRecording.h"
#include "CFrameEncoder.h"
#include "console/emulated/CPresenter.h"
#include "console/emulated/CScreenBuffer.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int frameMs = 50;
constexpr char escKey = 27;

// The terminal in raw input, as the game takes it, from the start to the end; ncurses sets its
// own modes over these.
class CRawInput {
public:
    CRawInput()
    {
        tcgetattr(STDIN_FILENO, &found);
        termios raw = found;
        cfmakeraw(&raw);
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    ~CRawInput() { tcsetattr(STDIN_FILENO, TCSANOW, &found); }
    CRawInput(const CRawInput&) = delete;
    CRawInput& operator=(const CRawInput&) = delete;

private:
    termios found{};
};

// One way of drawing the recorded frames.
class CReplay {
public:
    virtual ~CReplay() = default;
    virtual void Show(std::size_t frame) = 0;
};

// The bytes the game's console sends for each frame, made before the first is drawn: drawing one
// is its write() alone.
class CBytesReplay final : public CReplay {
public:
    explicit CBytesReplay(const std::vector<CConsoleFrame>& recording)
    {
        CScreenBuffer screen(80, 25);
        CPresenter presenter(true, 80, 25);
        for (const CConsoleFrame& frame : recording) {
            for (const CConsoleCall& call : frame)
                ApplyCall(screen, call);
            frames.push_back(presenter.Present(screen));
        }
    }
    void Show(std::size_t frame) override
    {
        const std::string& bytes = frames[frame];
        for (std::size_t written = 0; written < bytes.size();) {
            const ssize_t count = write(STDOUT_FILENO, bytes.data() + written, bytes.size() - written);
            if (count <= 0)
                return;
            written += static_cast<std::size_t>(count);
        }
    }

private:
    std::vector<std::string> frames;
};

// The console calls of each frame drawn through an encoder, then shown.
class CCallsReplay final : public CReplay {
public:
    CCallsReplay(const std::vector<CConsoleFrame>& calls, std::unique_ptr<CFrameEncoder> drawing)
        : recording(calls), encoder(std::move(drawing))
    {
    }
    void Show(std::size_t frame) override
    {
        for (const CConsoleCall& call : recording[frame])
            encoder->Apply(call);
        encoder->Show();
    }

private:
    const std::vector<CConsoleFrame>& recording;
    std::unique_ptr<CFrameEncoder> encoder;
};

long long NowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Waits for a key up to `timeoutMs` (-1: as long as it takes); the key, or 0 where none came.
char WaitForKey(int timeoutMs)
{
    pollfd input{STDIN_FILENO, POLLIN, 0};
    char key = 0;
    if (poll(&input, 1, timeoutMs) > 0 && read(STDIN_FILENO, &key, 1) == 1)
        return key;
    return 0;
}

}  // namespace

// Out of line, and outside any namespace, so that callgrind finds it by this name.
__attribute__((noinline)) void ShowReplayedFrame(CReplay& replay, std::size_t frame)
{
    replay.Show(frame);
}

int main(int argc, char** argv)
{
    const int frames = argc == 3 ? std::atoi(argv[2]) : 0;
    const bool floor = argc == 3 && std::strcmp(argv[1], "floor") == 0;
    const bool ncurses = argc == 3 && std::strcmp(argv[1], "ncurses") == 0;
    if ((!floor && !ncurses) || frames <= settlingFrames) {
        std::fprintf(stderr, "usage: %s floor|ncurses FRAMES (more than %d)\n", argv[0], settlingFrames);
        return 2;
    }
    std::setlocale(LC_ALL, "");
    const std::vector<CConsoleFrame> recording = RecordGame(frames);
    const CRawInput raw;
    std::unique_ptr<CReplay> replay;
    if (floor) {
        replay = std::make_unique<CBytesReplay>(recording);
    } else {
        std::unique_ptr<CFrameEncoder> encoder = MakeNcursesEncoder(STDOUT_FILENO);
        if (encoder == nullptr) {
            std::fprintf(stderr, "%s: built without ncurses\n", argv[0]);
            return 2;
        }
        replay = std::make_unique<CCallsReplay>(recording, std::move(encoder));
    }
    ShowReplayedFrame(*replay, 0);
    WaitForKey(-1);
    long long next = NowMs();
    for (std::size_t frame = 1;; ++frame) {
        if (frame < recording.size())
            ShowReplayedFrame(*replay, frame);
        next += frameMs;
        if (WaitForKey(static_cast<int>(std::max(next - NowMs(), 0LL))) == escKey)
            return 0;
    }
}
