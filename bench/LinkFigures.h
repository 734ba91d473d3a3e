#pragma once

#include <vector>

// How a program's frames fare over a slow link that holds what it is sent, the same figures as
// the game's over a virtual link (LinkRun.h): frames shown a second from 10 s to 30 s after
// Space, how long the screen was at most behind the program from 10 s on, and each Tab's time to
// the screen.
struct CLinkFigures {
    double framesPerSecond = 0;
    long long mostBehindMs = 0;
    std::vector<long long> keyMs;
};

// For a program that writes every frame as it comes, `frameBytes` the bytes of each presentation
// (0: the introduction box, then a frame every 50 ms once Space reaches it, which is pressed as
// soon as the box is on the screen): where each frame is on the screen once the link has carried
// it and it has crossed, `delayMs` each way, as keys cross the other way.
CLinkFigures LinkFiguresOf(const std::vector<long long>& frameBytes, int bytesPerSecond, long long delayMs);
