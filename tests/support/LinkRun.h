#pragma once

#include "CVtScreen.h"

#include <cstddef>
#include <vector>

// The game played over a slow link on virtual time (CVirtualTerminal with a CVirtualLink): Space
// once the introduction box is on the screen; from then Tab at 5, 15 and 25 s and again a second
// later each time (the cheat mode off only while the ball is far from the pad, so that the game
// goes the same way whatever the link), and Esc at 32 s, or 10 s after the last fault of the
// terminal's answers is over. Keys are typed at the far end, and cross the link to the game.
inline constexpr long long linkTabTimes[] = {5000, 6000, 15000, 16000, 25000, 26000};
inline constexpr long long linkEscAt = 32000;

// A link: its rate, what it holds waiting for the rate (0: any number of bytes, as ssh or a relay
// does), and the time across it each way.
struct CLink {
    int bytesPerSecond;
    std::size_t holds = 0;
    long long delayMs = 0;
};

// What the terminal at the far end does wrong with the game's cursor position requests, from a
// time after Space on.
struct CAnswerFault {
    enum class EKind {
        late,     // the requests that reach it within `forMs` are answered once that time is over (a
                  // terminal stopped, a laptop asleep)
        stopped,  // the requests that reach it within `forMs` are never answered (a session detached)
        lost,     // the first request to reach it is never answered (input thrown away)
        never,    // it never answers any request
        wrong,    // it answers every request with `text`, which answers no position
    };
    EKind kind;
    long long fromMs = 0;
    long long forMs = 0;
    const char* text = "";
};

struct CLinkRun {
    long long mostBehindMs = 0;    // from 10 s to the end, how long the screen showed a state the game had left
    double framesPerSecond = 0;    // from 10 s to 30 s, frames whose last byte reached the screen
    std::vector<long long> keyMs;  // each Tab to the screen; -1 for one that never reached it
    long long spaceAt = -1;        // when the introduction box was on the screen
    long long escAt = linkEscAt;   // Esc, after Space
    long long courtMs = -1;        // from Space to the court on the screen
    // From a second after Space to Esc, the longest time between two frames reaching the screen,
    // where the answers were not late or stopped (a pause that began then counts from their end).
    long long longestPauseMs = 0;
    // From the first answer the terminal gave after its answers were late or stopped to the first
    // frame on the screen after it; -1 without such a fault.
    long long resumedMs = -1;
    // Bytes a second the game sent while its terminal's answers were late or stopped, from 5 s
    // after they began to their end.
    double heldBytesPerSecond = 0;
    int answersAfterExit = 0;     // answers that reached the terminal's side after it was handed back
    CVtScreen finalScreen{0, 0};  // once the link has brought everything
    bool restored = false;
};

CLinkRun PlayOverALink(const CLink& link, const std::vector<CAnswerFault>& faults = {});

// Frames enough for a game that ends by Esc at `escAt`.
constexpr int MostFrames(long long escAt)
{
    return static_cast<int>(escAt / 50) + 200;
}

// The median of the times from Tab to the screen.
long long MedianKeyMs(std::vector<long long> keyMs);
