/*
 * Plays one whole game over a simulated link and turns the times recorded on the way into the
 * measures of CLinkRun. While PlayGame runs, the `shown` callback watches the far screen: when the
 * introduction box appears it sets spaceAt and types all the keys, and from then on the faulty
 * answers, which hold a reference to spaceAt, know when their faults begin. The measures are
 * worked out only after the link has caught up. All times are virtual milliseconds, and those of
 * faults, Tabs and Esc count from spaceAt.
 */
#include "LinkRun.h"

#include "CVirtualTerminal.h"
#include "GameRun.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr std::size_t requestSize = 4;  // "ESC [ 6 n"

// The introduction box's line that names the key to press.
bool IntroBoxShown(const CVtScreen& screen)
{
    return screen.Text(15, 13, 29) == "press press space to continue";
}

// The status bar's cheat field, which the court shows and the introduction box does not.
bool CourtShown(const CVtScreen& screen)
{
    return screen.Text(62, 23, 7) == "cheat o";
}

// Only these two kinds hold answers back for a stretch of time, so only they count in the pause,
// resume and held-bytes measures.
bool Stalls(const CAnswerFault& fault)
{
    return fault.kind == CAnswerFault::EKind::late || fault.kind == CAnswerFault::EKind::stopped;
}

// The terminal's answers with its faults, their times counted from Space once it is known.
class CFaultyAnswers {
public:
    // The time of Space is not known yet, so it is held by reference and reads -1 until the
    // introduction box is seen. The variable behind it must outlive this object.
    CFaultyAnswers(const std::vector<CAnswerFault>& faultList, const long long& space)
        : faults(faultList), spaceAt(space), lostYet(faultList.size(), false)
    {
    }

    // Starts from a prompt, correct answer and lets the faults change it in list order. `never`
    // and `wrong` apply from the start of the game, the others only once Space is known. A request
    // left unanswered returns at once and is not recorded in sentAt.
    std::optional<CVirtualTerminal::CAnswer> operator()(long long reachedAt, const CVtScreen& screen)
    {
        std::optional<CVirtualTerminal::CAnswer> answer = CVirtualTerminal::AnswerAtOnce(reachedAt, screen);
        for (std::size_t i = 0; i < faults.size(); ++i) {
            const CAnswerFault& fault = faults[i];
            const long long from = spaceAt + fault.fromMs;
            const bool within = spaceAt >= 0 && reachedAt >= from && reachedAt < from + fault.forMs;
            switch (fault.kind) {
            case CAnswerFault::EKind::never:
                return std::nullopt;
            case CAnswerFault::EKind::wrong:
                answer->text = fault.text;
                break;
            case CAnswerFault::EKind::late:
                // All requests held in the window are answered at the same moment: with a window
                // from 10000 to 15000, those of 10200 and 14000 both get their answer at 15000.
                if (within)
                    answer->at = from + fault.forMs;
                break;
            case CAnswerFault::EKind::stopped:
                if (within)
                    return std::nullopt;
                break;
            case CAnswerFault::EKind::lost:
                if (spaceAt >= 0 && reachedAt >= from && !lostYet[i]) {
                    lostYet[i] = true;
                    return std::nullopt;
                }
                break;
            }
        }
        sentAt.push_back(answer->at);
        return answer;
    }

    // When the terminal gave each answer, in order.
    const std::vector<long long>& SentAt() const { return sentAt; }

private:
    std::vector<CAnswerFault> faults;
    const long long& spaceAt;
    std::vector<bool> lostYet;
    std::vector<long long> sentAt;
};

}  // namespace

CLinkRun PlayOverALink(const CLink& link, const std::vector<CAnswerFault>& faults)
{
    CLinkRun run;
    for (const CAnswerFault& fault : faults)
        run.escAt = std::max(run.escAt, fault.fromMs + fault.forMs + 10000);
    const long long escAt = run.escAt;
    CVirtualTerminal terminal;
    terminal.SetMaxFrames(MostFrames(escAt));
    // Shared, because the callback given to the link may be copied, while the list of answer times
    // it fills is read here after the game.
    auto answers = std::make_shared<CFaultyAnswers>(faults, run.spaceAt);
    std::string cheatShown;
    std::vector<long long> changes;
    struct CSample {
        long long at;
        long long shownSentAt;
    };
    std::vector<CSample> shownSentAt;
    bool introShown = false;
    const auto shown = [&](long long now, const CVtScreen& screen) {
        if (!introShown && IntroBoxShown(screen)) {
            introShown = true;
            run.spaceAt = now;
            // The link's delay is added because these are the times at which the keys reach the
            // game; keyMs later counts from the moment of typing.
            terminal.Type(now + link.delayMs, " ");
            for (long long at : linkTabTimes)
                terminal.Type(now + at + link.delayMs, "\t");
            terminal.Type(now + escAt + link.delayMs, "\x1b");
        }
        if (introShown && run.courtMs < 0 && CourtShown(screen))
            run.courtMs = now - run.spaceAt;
        const std::string cheat = screen.Text(62, 23, 11);
        // Other text in these cells, such as a box over the court or a field half drawn, is passed
        // over. The first mode seen is only the starting point and no change.
        if (cheat != cheatShown && cheat.rfind("cheat o", 0) == 0) {
            if (!cheatShown.empty())
                changes.push_back(now);
            cheatShown = cheat;
        }
        if (introShown && now >= run.spaceAt + 10000 && now <= run.spaceAt + escAt)
            shownSentAt.push_back({now, terminal.Link().ShownSentAt()});
    };
    terminal.SetLink(
        link.bytesPerSecond, link.holds, link.delayMs,
        [answers](long long reachedAt, const CVtScreen& screen) { return (*answers)(reachedAt, screen); }, shown);
    PlayGame(terminal);
    // Lets what is still on its way arrive, so that the writes and the final screen read below are
    // complete.
    terminal.CatchUp();
    // The state a write showed was the game's until the next frame drew another; a box that waits
    // for a key draws none.
    std::vector<long long> frameStarts;
    for (const CVirtualTerminal::CFrame& frame : terminal.Frames())
        frameStarts.push_back(frame.at);
    for (const CSample& sample : shownSentAt) {
        // The shown state became old when the first frame after its sending began. If it was sent
        // at 10000, the next frame began at 10050 and the sample is from 10200, the screen was 150
        // ms behind.
        const auto next = std::upper_bound(frameStarts.begin(), frameStarts.end(), sample.shownSentAt);
        if (next != frameStarts.end() && *next < sample.at)
            run.mostBehindMs = std::max(run.mostBehindMs, sample.at - *next);
    }
    // Frames on the screen: the writes that drew, not those of a request alone.
    std::vector<long long> framesShownAt;
    for (const CVirtualLink::CWrite& write : terminal.Link().Writes())
        if (write.size > requestSize && write.shownAt >= 0)
            framesShownAt.push_back(write.shownAt);
    int shownThen = 0;
    for (long long at : framesShownAt)
        shownThen += at >= run.spaceAt + 10000 && at < run.spaceAt + 30000;
    run.framesPerSecond = shownThen / 20.0;
    // Esc ends the last pause.
    long long frameBefore = run.spaceAt + 1000;
    std::vector<long long> pauseEnds;
    for (long long at : framesShownAt)
        if (at > frameBefore && at < run.spaceAt + escAt)
            pauseEnds.push_back(at);
    pauseEnds.push_back(run.spaceAt + escAt);
    for (long long at : pauseEnds) {
        long long pauseFrom = frameBefore;
        // A pause that reaches into a stall counts from the stall's end, but no later than the
        // frame itself, so it cannot go negative. With answers held from 10000 to 20000 and frames
        // at 9900 and 20300, the pause is 300, not 10400.
        for (const CAnswerFault& fault : faults)
            if (Stalls(fault) && run.spaceAt + fault.fromMs < at)
                pauseFrom = std::max(pauseFrom, std::min(run.spaceAt + fault.fromMs + fault.forMs, at));
        run.longestPauseMs = std::max(run.longestPauseMs, at - pauseFrom);
        frameBefore = at;
    }
    double heldBytes = 0;
    long long heldMs = 0;
    for (const CAnswerFault& fault : faults) {
        if (!Stalls(fault))
            continue;
        const long long end = run.spaceAt + fault.fromMs + fault.forMs;
        // Late answers are given exactly at `end`, so the search has to include that time. Without
        // an answer or a frame after it, a million stands for never resumed, which beats any real
        // time in the maximum.
        const auto answer = std::lower_bound(answers->SentAt().begin(), answers->SentAt().end(), end);
        const auto frame = answer == answers->SentAt().end()
                               ? framesShownAt.end()
                               : std::upper_bound(framesShownAt.begin(), framesShownAt.end(), *answer);
        run.resumedMs = std::max(run.resumedMs, frame == framesShownAt.end() ? 1000000 : *frame - *answer);
        const long long heldFrom = run.spaceAt + fault.fromMs + 5000;
        for (const CVirtualLink::CWrite& write : terminal.Link().Writes())
            if (write.sentAt >= heldFrom && write.sentAt < end)
                heldBytes += static_cast<double>(write.size);
        // A fault of 5 s or less has no measured stretch: no write falls into it, and the negative
        // length is taken as 0.
        heldMs += std::max(end - heldFrom, 0LL);
    }
    run.heldBytesPerSecond = heldMs > 0 ? heldBytes * 1000 / static_cast<double>(heldMs) : 0;
    for (long long at : linkTabTimes) {
        // Changes are matched to Tabs by time alone: a change 5180 ms after Space gives the Tab at
        // 5000 a time of 180.
        const auto change = std::lower_bound(changes.begin(), changes.end(), run.spaceAt + at);
        run.keyMs.push_back(change == changes.end() ? -1 : *change - run.spaceAt - at);
    }
    for (long long at : terminal.AnswersArrivedAt())
        run.answersAfterExit += at > terminal.RestoredAt();
    run.finalScreen = terminal.Screen();
    run.restored = terminal.Restored();
    return run;
}

// Takes a copy, so the caller's list keeps the order of the Tabs, and needs at least one time.
// With an even count it gives the mean of the middle two, rounded to whole milliseconds: 130 and
// 141 give 135. A Tab that was never shown enters as -1 and sorts first.
long long MedianKeyMs(std::vector<long long> keyMs)
{
    std::sort(keyMs.begin(), keyMs.end());
    const std::size_t middle = keyMs.size() / 2;
    return keyMs.size() % 2 == 1 ? keyMs[middle] : (keyMs[middle - 1] + keyMs[middle]) / 2;
}
