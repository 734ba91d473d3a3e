#include "LinkFigures.h"

#include "LinkRun.h"

#include <algorithm>
#include <cstddef>

CLinkFigures LinkFiguresOf(const std::vector<long long>& frameBytes, int bytesPerSecond, long long delayMs)
{
    constexpr double frameMs = 50;
    const double msPerByte = 1000.0 / bytesPerSecond;
    const auto delay = static_cast<double>(delayMs);
    // The terminal's times: Space is pressed once the box has crossed, and reaches the program a
    // crossing later.
    const double spaceAt = static_cast<double>(frameBytes.front()) * msPerByte + delay;
    // Frame k (from 1) is written at the start of its sleep and shown once its last byte is there.
    std::vector<double> writtenAt;
    std::vector<double> shownAt;
    double linkFreeAt = spaceAt + delay;
    for (std::size_t frame = 1; frame < frameBytes.size(); ++frame) {
        const double at = spaceAt + delay + frameMs * static_cast<double>(frame - 1);
        linkFreeAt = std::max(linkFreeAt, at) + static_cast<double>(frameBytes[frame]) * msPerByte;
        writtenAt.push_back(at);
        shownAt.push_back(linkFreeAt + delay);
    }
    CLinkFigures figures;
    int shown = 0;
    for (std::size_t frame = 0; frame < shownAt.size(); ++frame) {
        const double since = shownAt[frame] - spaceAt;
        shown += since >= 10000 && since < 30000;
        // Until it was shown, the frame before it stood for a state the program had left.
        if (writtenAt[frame] - spaceAt >= 10000)
            figures.mostBehindMs = std::max(figures.mostBehindMs, static_cast<long long>(shownAt[frame] - writtenAt[frame]));
    }
    figures.framesPerSecond = shown / 20.0;
    for (long long tab : linkTabTimes) {
        // A key pressed reaches the program a crossing later, is read at the start of the next
        // frame, and drawn by it.
        const double typedAt = spaceAt + static_cast<double>(tab);
        const auto frame = std::lower_bound(writtenAt.begin(), writtenAt.end(), typedAt + delay);
        figures.keyMs.push_back(
            frame == writtenAt.end()
                ? -1
                : static_cast<long long>(shownAt[static_cast<std::size_t>(frame - writtenAt.begin())] - typedAt));
    }
    return figures;
}
