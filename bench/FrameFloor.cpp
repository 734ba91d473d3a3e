// How far the presenter's frames are from the fewest bytes: the game played with its console
// calls recorded (CConsoleRecording.h), each frame presented as the game's console presents it, and for each steady frame
// the fewest bytes that bring the terminal from the frame before to it (FewestBytes.h), from
// the colours the presenter left, and over the steady frames as a whole.
//
//   paddle_frame_floor [--frames=N] [--bytes]
// --bytes: also the presenter's bytes and a cheapest sequence of each frame above the floor.

#include "CConsoleRecording.h"
#include "CVtScreen.h"
#include "FewestBytes.h"
#include "Statistics.h"
#include "console/emulated/CPresenter.h"
#include "console/emulated/CScreenBuffer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int columns = 80;
constexpr int rows = 25;

// The colours in force after the bytes, from their SGR sequences.
void FollowColours(const std::string& bytes, CColours& colours)
{
    for (std::size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
        const std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
        if (end != std::string::npos && bytes[end] == 'm')
            ApplySgrColours(bytes.substr(at + 2, end - at - 2), colours.first, colours.second);
    }
}

std::string Visible(const std::string& bytes)
{
    std::string shown;
    for (const char c : bytes) {
        switch (c) {
        case '\x1b':
            shown += "\\e";
            break;
        case '\n':
            shown += "\\n";
            break;
        case '\r':
            shown += "\\r";
            break;
        case '\b':
            shown += "\\b";
            break;
        default:
            shown += c;
        }
    }
    return shown;
}

// Whether the bytes bring `from` to show `to`, cursor included.
bool Reaches(CVtScreen from, const CVtScreen& to, const std::string& bytes)
{
    from.Feed(bytes);
    if (!from.Unknown().empty() || from.Scrolled() != 0 || from.CursorX() != to.CursorX() || from.CursorY() != to.CursorY())
        return false;
    for (int y = 0; y < to.Rows(); ++y)
        for (int x = 0; x < to.Columns(); ++x) {
            const auto& shown = from.At(x, y);
            const auto& wanted = to.At(x, y);
            if (shown.character != wanted.character || shown.background != wanted.background ||
                (wanted.character != U' ' && shown.foreground != wanted.foreground))
                return false;
        }
    return true;
}

struct CFrame {
    int number;
    std::string bytes;
    int floor;  // -1: too many changes to search
    std::string cheapest;
};

int Run(int frames, bool showBytes)
{
    const std::vector<CConsoleFrame> recording = RecordGame(frames);
    CScreenBuffer buffer(columns, rows);
    CPresenter presenter(true, columns, rows);
    CVtScreen screen(columns, rows);
    screen.Feed("\x1b[?7l");  // auto-wrap off, as the console host leaves the terminal
    CColours colours{-1, -1};
    std::map<CColours, int> chain;
    std::vector<CFrame> steady;
    for (int number = 0; number <= frames && number < static_cast<int>(recording.size()); ++number) {
        for (const CConsoleCall& call : recording[static_cast<std::size_t>(number)])
            ApplyCall(buffer, call);
        const std::string bytes = presenter.Present(buffer);
        const CVtScreen before = screen;
        const CColours startColours = colours;
        screen.Feed(bytes);
        FollowColours(bytes, colours);
        if (number <= settlingFrames)
            continue;
        CFrame frame{number, bytes, -1, {}};
        if (const auto fewest = SearchFewestBytes(before, screen, {{startColours, 0}})) {
            if (!Reaches(before, screen, fewest->bytes)) {
                std::fprintf(stderr, "frame %d: the search's bytes do not reach the frame: %s\n", number,
                             Visible(fewest->bytes).c_str());
                return 1;
            }
            frame.floor = static_cast<int>(fewest->bytes.size());
            frame.cheapest = fewest->bytes;
        }
        if (chain.empty())
            chain = {{startColours, 0}};
        if (const auto fewest = SearchFewestBytes(before, screen, chain)) {
            chain = fewest->endCosts;
        } else {
            // Past a frame too large to search, the chain starts again from the presenter's colours.
            chain.clear();
        }
        steady.push_back(std::move(frame));
    }

    std::vector<double> bytes;
    std::vector<double> floors;
    std::vector<double> excess;
    int unsearched = 0;
    std::printf("frame  bytes  floor  excess\n");
    for (const CFrame& frame : steady) {
        if (frame.floor < 0) {
            ++unsearched;
            std::printf("%5d  %5zu      -       -\n", frame.number, frame.bytes.size());
            continue;
        }
        bytes.push_back(static_cast<double>(frame.bytes.size()));
        floors.push_back(frame.floor);
        excess.push_back(bytes.back() - floors.back());
        std::printf("%5d  %5zu  %5d  %6.0f\n", frame.number, frame.bytes.size(), frame.floor, excess.back());
        if (showBytes && excess.back() > 0)
            std::printf("         sent     %s\n         fewest   %s\n", Visible(frame.bytes).c_str(),
                        Visible(frame.cheapest).c_str());
    }
    const auto atFloor = std::count(excess.begin(), excess.end(), 0.0);
    std::printf("\nSteady frames %d to %d, %zu searched (%d with too many changes to search):\n", settlingFrames + 1, frames,
                bytes.size(), unsearched);
    std::printf("  the presenter                      median %.0f, mean %.2f bytes\n", Median(bytes), Mean(bytes));
    std::printf("  fewest, from the same colours      median %.0f, mean %.2f bytes\n", Median(floors), Mean(floors));
    std::printf("  excess                             median %.0f, mean %.2f, max %.0f bytes; %td frames at the floor\n",
                Median(excess), Mean(excess), Maximum(excess), atFloor);
    if (!chain.empty() && unsearched == 0) {
        int total = chain.begin()->second;
        for (const auto& [ending, cost] : chain)
            total = std::min(total, cost);
        std::printf("  fewest over the frames as a whole  mean %.2f bytes\n", total / static_cast<double>(steady.size()));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    int frames = 200;
    bool showBytes = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--frames=", 9) == 0 && std::atoi(argv[i] + 9) > settlingFrames) {
            frames = std::atoi(argv[i] + 9);
        } else if (std::strcmp(argv[i], "--bytes") == 0) {
            showBytes = true;
        } else {
            std::fprintf(stderr, "usage: %s [--frames=N] [--bytes]\n  N: frames to play, more than %d (default 200)\n", argv[0],
                         settlingFrames);
            return 2;
        }
    }
    return Run(frames, showBytes);
}
