#pragma once

#include <cstddef>
#include <vector>

// Decides when a frame may go to a terminal that may sit at the far end of a link holding bytes
// back: only the terminal's answer to a cursor position request tells that it has shown what came
// before (README.md, "How it is built", tells the rule). It measures the link by the answers: the
// least answer time seen lately is the round trip of an empty link, anything beyond it time spent
// waiting in queues, and the bytes each answer tells are shown give the link's rate. While frames
// wait in queues no longer than lateMs they go as they come; past it, only as many bytes are kept
// unanswered as one round trip carries at that rate, so that a fast far link gets every frame and
// a slow one takes one frame per answer, the changes meanwhile going out together. It does no I/O
// and reads no clock: it is told the times.
class CFramePacer {
public:
    // A frame that waited in queues this long or longer (two frames' time) finds the terminal
    // behind: a link that just keeps up with the frames (9,600 baud) shows each within one.
    static constexpr long long lateMs = 100;
    // While the terminal keeps up, a frame asks once a second.
    static constexpr long long checkEveryMs = 1000;
    // A frame this large fills much of a terminal's own queue: the frames after it are held to the
    // link's round trip until it is answered.
    static constexpr std::size_t largeFrameBytes = 512;
    // The round trip of an empty link is the least answer time within the last one or two spans
    // of this length; while frames are held to the round trip, a request goes out alone ahead of a
    // frame once a span, when nothing is on the way, to measure it afresh.
    static constexpr long long leastRoundTripSpanMs = 10000;
    // How long an answer may take beyond the time its bytes need at the measured rate before it is
    // asked for again: the smoothed answer time and four times its variation (RFC 6298's
    // retransmit timer), within these bounds.
    static constexpr long long askAgainLeastMs = 1000;
    static constexpr long long askAgainMostMs = 2000;
    // Asked again, each time after twice as long, up to this far apart, and then for as long as
    // no answer comes: a terminal that comes back (a session attached again) is drawn again, while
    // a vanished one's session gets four bytes this far apart. sshd probes a client only once a
    // session has been silent both ways for its ClientAliveInterval (15 s in
    // doc/paddle_sshd_config), so this is longer.
    static constexpr long long keepAskingMs = 20000;
    // The rate taken until the answers show one (2,400 baud, the slowest link served), and the
    // most that is believed.
    static constexpr double leastBytesPerMs = 0.24;
    static constexpr double mostBytesPerMs = 1000;

    // Whether a frame may go out now.
    bool MaySend(long long now) const;
    // Whether a frame of `bytes` going out now asks for an answer. A `repaint` (the whole screen
    // drawn again) counts as a large frame whatever its bytes, so that resizes one after another
    // never pile repaints up in a terminal that has stopped reading.
    bool ShouldAsk(long long now, std::size_t bytes, bool repaint) const;
    // Whether a request goes out ahead of the frame going out now, to measure the round trip of an
    // empty link afresh.
    bool ShouldMeasure(long long now) const;
    // Whether a request goes out again now, alone: the answer owed is overdue and may have been
    // lost (thrown away with the input when the game stopped, or asked of a detached session), or
    // the terminal has not answered yet.
    bool ShouldAskAgain(long long now) const;
    // When a request is to go out again; -1: only an answer changes anything.
    long long NextChange() const;
    // Whether the terminal owes an answer, one that it will give.
    bool Owed() const { return !out.empty() && answered; }
    // Until when the owed answers may still be coming, by the measured round trip.
    long long OwedUntil() const;

    // A frame of `bytes` went out at `now`, with a request after it where `asked`.
    void Wrote(long long now, std::size_t bytes, bool asked, bool repaint);
    // A request went out alone: one ahead of a frame, the first at the start, or one asked again,
    // when those out before are given up for lost (their answers may yet come, before its own).
    void AskedAlone(long long now);
    // Answers come in the order of the requests.
    void Answered(long long now);

private:
    struct CRequest {
        long long at;          // when it went
        long long transferMs;  // how long its bytes and those ahead of it take at the rate taken then
        long long shows;       // the frame bytes written up to it
        bool frame;            // it follows a frame (not alone)
        bool oneWrite;         // every frame byte since the request before went with it
        bool again;            // asked again: its answer may be one given up before (Karn)
    };

    static bool Large(std::size_t bytes, bool repaint) { return repaint || bytes >= largeFrameBytes; }
    long long LeastRoundTrip() const;
    double BytesPerMs() const;
    long long AskAgainMs() const;
    bool HeldToTheRoundTrip() const;
    void NoteAnswerTime(long long now, long long took);
    void NoteRate(long long from, long long to, long long bytes);
    void Asked(long long now, bool frame, bool oneWrite);

    std::vector<CRequest> out;   // not answered yet, the oldest first (a few)
    bool answered = false;       // the terminal has answered at least once
    bool behind = false;         // the last frame's answer came late
    long long written = 0;       // frame bytes written
    long long shown = 0;         // frame bytes the answers tell are shown
    long long largeShows = 0;    // a large frame is not shown while `shown` is below this
    long long sinceRequest = 0;  // frame bytes written since the last request
    long long linkClearAt = 0;   // when the link has carried what was written, at the rate taken
    long long lastAskedAt = -1;
    long long lastMeasuredAt = -1;  // the last request that went alone with nothing out
    long long lastAnswerAt = -1;
    int askedAgain = 0;  // since the last answer
    int givenUp = 0;     // requests given up whose answers may still come, before those of later ones
    // The least answer time in this span and in the one before it.
    long long spanStart = 0;
    long long leastNow = -1;
    long long leastBefore = -1;
    // RFC 6298's smoothed answer time and its variation, in ms; the rate in bytes a millisecond.
    double smoothedMs = -1;
    double variationMs = 0;
    double bytesPerMs = 0;
};
