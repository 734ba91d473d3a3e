#pragma once

#include <cstddef>
#include <vector>

// Decides when a frame may go to a terminal that may sit at the far end of a link holding bytes
// back: only the terminal's answer to a cursor position request tells that it has shown what came
// before, so frames wait for answers and never queue on the link (README.md, "How it is built",
// tells the rule). It does no I/O and reads no clock.
class CFramePacer {
public:
    // An answer later than two frames: the terminal is behind. A link that just keeps up with
    // the frames (9,600 baud) answers within about one.
    static constexpr long long lateMs = 100;
    static constexpr long long checkEveryMs = 1000;
    // Long enough for the introduction box to cross a 2,400 baud link, and the answer after it.
    static constexpr long long firstAnswerMs = 5000;
    static constexpr long long askAgainMs = 1000;
    // A terminal that stops reading answers its requests once it reads again: asking again helps
    // only where an answer was lost, which the first few requests find.
    static constexpr int askAgainAtMost = 3;
    // A frame this large fills much of a terminal's own queue: the next waits for it.
    static constexpr std::size_t largeFrameBytes = 512;

    // Whether a frame may go out now.
    bool MaySend(long long now) const;
    // Whether the frame of `bytes` going out now asks for an answer.
    bool ShouldAsk(long long now, std::size_t bytes) const;
    // When a frame held now may go out without an answer, or a request go out again; -1: only an
    // answer changes anything.
    long long NextChange(long long now) const;

    // Whether a request goes out again now, alone: the answer is long overdue, far later than any
    // answer before it, and may have been lost (input thrown away when the game stopped). Each
    // time it waits twice as long, and after a few times not at all, so that a terminal that has
    // stopped reading is sent nothing and a remote session of it goes quiet.
    bool ShouldAskAgain(long long now) const;
    // Whether the terminal owes an answer, one that it will give.
    bool Owed() const { return !out.empty() && answered; }

    void Asked(long long now, std::size_t bytes);
    // The requests out before are given up for lost.
    void AskedAgain(long long now);
    // Answers come in the order of the requests.
    void Answered(long long now);

private:
    std::vector<long long> out;  // when each request not answered yet went, the oldest first (a few)
    bool large = false;          // a large frame's request is among them
    bool behind = false;         // the last answer came late
    bool answered = false;       // the terminal has answered at least once
    bool asked = false;          // any request made yet
    long long lastAskedAt = 0;
    long long askAgainAfterMs = askAgainMs;
    int askedAgain = 0;  // since the last answer
    long long slowestAnswerMs = 0;
};
