/*
 * Plays the whole game in a virtual terminal behind a slow link and works out how far the screen
 * lagged. The callback given to SetLink presses the keys at times counted from the introduction
 * box, and notes when the cheat text changes and how old the shown state is. After PlayGame and
 * CatchUp those notes are matched with the terminal's frames and the link's writes to fill the
 * CLinkRun.
 */
#include "LinkRun.h"

#include "CVirtualTerminal.h"
#include "GameRun.h"

#include <algorithm>
#include <string>

namespace {

// The introduction box's line that names the key to press.
bool IntroBoxShown(const CVtScreen& screen)
{
    return screen.Text(15, 13, 29) == "press press space to continue";
}

}  // namespace

CLinkRun PlayOverALink(int bytesPerSecond, std::size_t holds, bool answers)
{
    CVirtualTerminal terminal;
    CLinkRun run;
    std::string cheatShown;
    std::vector<long long> changes;
    struct CSample {
        long long at;
        long long shownSentAt;
    };
    std::vector<CSample> shownSentAt;
    bool introShown = false;
    terminal.SetLink(bytesPerSecond, holds, answers, [&](long long now, const CVtScreen& screen) {
        if (!introShown && IntroBoxShown(screen)) {
            introShown = true;
            run.spaceAt = now;
            terminal.Type(now, " ");
            for (long long at : linkTabTimes)
                terminal.Type(now + at, "\t");
            terminal.Type(now + linkEscAt, "\x1b");
        }
        const std::string cheat = screen.Text(62, 23, 11);
        // The prefix test passes over a status bar that is missing or half drawn. The first text
        // seen is only remembered, since it is the starting state and not the effect of a Tab.
        if (cheat != cheatShown && cheat.rfind("cheat o", 0) == 0) {
            if (!cheatShown.empty())
                changes.push_back(now);
            cheatShown = cheat;
        }
        if (introShown && now >= run.spaceAt + 10000 && now <= run.spaceAt + linkEscAt)
            shownSentAt.push_back({now, terminal.Link().ShownSentAt()});
    });
    PlayGame(terminal);
    terminal.CatchUp();
    // The state a write showed was the game's until the next frame drew another; a box that waits
    // for a key draws none.
    std::vector<long long> frameStarts;
    for (const CVirtualTerminal::CFrame& frame : terminal.Frames())
        frameStarts.push_back(frame.at);
    for (const CSample& sample : shownSentAt) {
        // The first frame begun after the shown state was sent is the one that replaced it. Sent
        // at 12000, next frame at 12050 and sampled at 12300, the screen is 250 ms behind.
        const auto next = std::upper_bound(frameStarts.begin(), frameStarts.end(), sample.shownSentAt);
        if (next != frameStarts.end() && *next < sample.at)
            run.mostBehindMs = std::max(run.mostBehindMs, sample.at - *next);
    }
    int shown = 0;
    for (const CVirtualLink::CWrite& write : terminal.Link().Writes())
        shown += write.shownAt >= run.spaceAt + 10000 && write.shownAt < run.spaceAt + 30000;
    // The window is 20 s long, so 300 writes shown in it give 15 frames per second.
    run.framesPerSecond = shown / 20.0;
    for (long long at : linkTabTimes) {
        // The changes were noted in order of time, as the search needs. With Space at 1000, the
        // Tab due at 5000 was typed at 6000; a change at 6180 gives 180.
        const auto change = std::lower_bound(changes.begin(), changes.end(), run.spaceAt + at);
        run.keyMs.push_back(change == changes.end() ? -1 : *change - run.spaceAt - at);
    }
    run.finalScreen = terminal.Screen();
    run.restored = terminal.Restored();
    return run;
}

long long MedianKeyMs(std::vector<long long> keyMs)
{
    std::sort(keyMs.begin(), keyMs.end());
    // The list must not be empty. An even count takes the mean of the middle two, rounded by
    // integer division: 100, 130, 151, 400 give 140.
    const std::size_t middle = keyMs.size() / 2;
    return keyMs.size() % 2 == 1 ? keyMs[middle] : (keyMs[middle - 1] + keyMs[middle]) / 2;
}
