#pragma once

// Decides when a frame may go to a terminal that may sit at the far end of a link holding bytes
// back (a remote session, a relay): a terminal shows a frame only once every byte before it has
// come, and only the terminal can tell when that is, by answering a cursor position request.
// While the terminal keeps up it is asked once a second, and a frame waits only once an answer is
// late; once one has come late, every frame asks and waits for the answer to the one before. The
// changes meanwhile go out together in the next frame, so frames never queue on the link. A terminal that has never answered is taken,
// after a while, for one that never does. It does no I/O and reads no clock.
class CFramePacer {
public:
    // An answer later than two frames: the terminal is behind. A link that just keeps up with
    // the frames (9,600 baud) answers within about one.
    static constexpr long long lateMs = 100;
    static constexpr long long checkEveryMs = 1000;
    static constexpr long long firstAnswerMs = 2000;

    // Whether a frame may go out now.
    bool MaySend(long long now) const;
    // Whether the frame going out now asks for an answer.
    bool ShouldAsk(long long now) const;
    // When a frame held now may go out without an answer; -1: only an answer lets it.
    long long NextChange(long long now) const;

    void Asked(long long now);
    void Answered(long long now);
    // After the terminal lost what it showed (a resume, a resize), an answer may have been lost
    // with it: the next frame asks afresh.
    void Reset();

private:
    bool waiting = false;  // a request is out, not answered yet
    bool behind = false;   // the last answer came late
    bool answered = false; // the terminal has answered at least once
    long long askedAt = 0;
    bool asked = false;    // any request made since the start or the last reset
};
