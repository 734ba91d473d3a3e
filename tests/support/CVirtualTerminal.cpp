/*
 * Plays a script of keys and resizes against a console on a clock that moves only when the console
 * waits. Read and Sleep find the next scripted event and have AdvanceTo move the time there;
 * Deliver then hands over the input that is due. Write feeds the screen directly, or through the
 * link when one is set, where bytes it has no room for wait in heldBack. The link's answers join
 * the same input queue as the scripted keys.
 */
#include "CVirtualTerminal.h"

#include "ConsoleChecks.h"

#include <algorithm>

CVirtualTerminal::CVirtualTerminal(int columns, int rows, char32_t prior) : screen(columns, rows, prior) {}

void CVirtualTerminal::Type(long long at, std::string bytes)
{
    Add({at, std::move(bytes), false});
}

void CVirtualTerminal::Press(long long at, std::string bytes)
{
    Add({at, std::move(bytes), true});
}

void CVirtualTerminal::Add(CInput added)
{
    // Inserting after entries of the same time keeps them in the order they were added, so keys
    // typed for one moment are read in that order.
    auto place = std::upper_bound(input.begin(), input.end(), added.at, [](long long t, const CInput& i) { return t < i.at; });
    input.insert(place, std::move(added));
}

void CVirtualTerminal::EndInput(long long at)
{
    inputEndsAt = at;
}

std::optional<CVirtualTerminal::CAnswer> CVirtualTerminal::AnswerAtOnce(long long reachedAt, const CVtScreen& screen)
{
    // The report counts rows and columns from 1, so a cursor in the top left corner gives "1;1".
    return CAnswer{reachedAt, "\x1b[" + std::to_string(screen.CursorY() + 1) + ";" + std::to_string(screen.CursorX() + 1) + "R"};
}

void CVirtualTerminal::SetLink(int bytesPerSecond, std::size_t holds, long long delayMs, CAnswering answers,
                               std::function<void(long long, const CVtScreen&)> shown)
{
    link.emplace(bytesPerSecond, holds, delayMs);
    answering = std::move(answers);
    onShown = std::move(shown);
}

void CVirtualTerminal::ResizeAt(long long at, int columns, int rows)
{
    auto place = std::upper_bound(resizes.begin(), resizes.end(), at, [](long long t, const CResize& r) { return t < r.at; });
    resizes.insert(place, CResize{at, columns, rows});
}

long long CVirtualTerminal::NextEvent() const
{
    long long next = input.empty() ? -1 : input.front().at;
    if (!resizes.empty() && (next < 0 || resizes.front().at < next))
        next = resizes.front().at;
    return next;
}

// The resizes due by now; whether there were any.
bool CVirtualTerminal::ApplyResizes()
{
    bool resized = false;
    for (; !resizes.empty() && resizes.front().at <= now; resizes.pop_front()) {
        Resize(resizes.front().columns, resizes.front().rows);
        resized = true;
    }
    return resized;
}

// Time passes up to `target`, a millisecond at a time over a link: it stops early where input
// comes (the terminal's answer to a request, or a key typed meanwhile), the terminal is resized,
// or the bytes held back have all been taken.
void CVirtualTerminal::AdvanceTo(long long target)
{
    if (!link) {
        // With no link nothing happens between events, so the clock jumps; a target in the past
        // never turns it back.
        now = std::max(now, target);
        ApplyResizes();
        return;
    }
    while (now < target) {
        ++now;
        if (ApplyResizes())
            return;
        const int requests = link->Step(now, screen);  // requests that reached the terminal
        if (onShown)
            onShown(now, screen);
        const bool heldBefore = !heldBack.empty();
        // The step may have made room in the link, so held bytes move up in the same millisecond.
        SendHeldBack();
        for (int i = 0; i < requests && answering; ++i)
            if (const std::optional<CAnswer> answer = answering(now, screen)) {
                // An answer cannot leave before its request has arrived, and then needs the way
                // back: a request arriving at 100 and answered at once over a 40 ms link becomes
                // readable at 140.
                answersArrivedAt.push_back(std::max(answer->at, now) + link->DelayMs());
                Type(answersArrivedAt.back(), answer->text);
            }
        const bool typed = !input.empty() && input.front().at <= now;  // by `shown`, say
        if (typed || (heldBefore && heldBack.empty()))
            return;
    }
}

void CVirtualTerminal::CatchUp()
{
    // Goes one millisecond at a time because AdvanceTo may return early, for input that is due and
    // not read here.
    while (link && (!link->Idle() || !heldBack.empty()))
        AdvanceTo(now + 1);
}

void CVirtualTerminal::SendHeldBack()
{
    const std::size_t taken = std::min(heldBack.size(), link->Room());
    if (taken == 0)
        return;
    link->Send(std::string_view(heldBack).substr(0, taken));
    heldBack.erase(0, taken);
}

void CVirtualTerminal::Resize(int columns, int rows)
{
    screen = CVtScreen(screen, columns, rows);
    repaint = true;
}

// What has arrived by now, in one read, but pressed keys apart from typed ones.
int CVirtualTerminal::Deliver(unsigned char* bytes, int size)
{
    int count = 0;
    // The first input due decides the kind for this read, and the loop stops at the other kind.
    // ReadMayRepeat reports that kind until a later read finds input due.
    if (!input.empty() && input.front().at <= now)
        readPressed = input.front().pressed;
    while (count < size && !input.empty() && input.front().at <= now && input.front().pressed == readPressed) {
        std::string& next = input.front().bytes;
        const int taken = std::min(size - count, static_cast<int>(next.size()));
        std::copy_n(next.begin(), taken, bytes + count);
        count += taken;
        // Bytes that do not fit the caller's buffer stay at the front for the next read.
        next.erase(0, static_cast<std::size_t>(taken));
        if (next.empty())
            input.pop_front();
    }
    return count;
}

int CVirtualTerminal::Read(unsigned char* bytes, int size, int timeoutMs)
{
    // Taken before any input is delivered, and once for each wait: the screen is what the console
    // left showing when it began to read.
    if (keyWaitStarting) {
        keyWaits.push_back(CKeyWait{now, screen, CountMismatches()});
        keyWaitStarting = false;
    }
    // The end of input comes before bytes still queued, which are then never delivered.
    if (inputEndsAt >= 0 && now >= inputEndsAt)
        return -1;
    if (const int count = Deliver(bytes, size); count > 0)
        return count;
    if (timeoutMs == 0)
        return 0;
    long long next = NextEvent();
    // The end of input is an event too, so a waiting read wakes for it and fails on time.
    if (inputEndsAt >= 0 && (next < 0 || inputEndsAt < next))
        next = inputEndsAt;
    const bool linkBusy = link && (!link->Idle() || !heldBack.empty());
    if (timeoutMs < 0) {
        // Neither a scripted event nor the link can end this wait, so the test gets an exception
        // instead of a read that never returns.
        if (next < 0 && !linkBusy)
            throw CScriptEnded("the game waits for a key the script never types");
        signalKeysWhileWaiting.push_back(signalKeys);
        // With only the link busy, an answer or the taking of the held bytes may end the wait
        // early; an hour of virtual time is the limit.
        AdvanceTo(next < 0 ? now + 3600000 : next);
    } else {
        AdvanceTo(next < 0 ? now + timeoutMs : std::min(now + timeoutMs, next));
    }
    if (inputEndsAt >= 0 && now >= inputEndsAt)
        return -1;
    // May be 0 although the wait had no timeout, as when a resize ended it.
    return Deliver(bytes, size);
}

void CVirtualTerminal::Write(const char* bytes, std::size_t size)
{
    output.append(bytes, size);
    frameBytes.append(bytes, size);
    ++frameWrites;
    events.push_back("write");
    if (link) {
        link->Wrote(size, now);
        // New bytes queue behind those already held, so the link takes them in the order written.
        heldBack.append(bytes, size);
        SendHeldBack();
    } else {
        screen.Feed(std::string_view(bytes, size));
    }
}

// A sleep that input cut short goes on in the next call: one frame for both.
int CVirtualTerminal::Sleep(int milliseconds)
{
    if (!sleepCutShort) {
        if (static_cast<int>(frames.size()) >= maxFrames)
            throw CScriptEnded("the game ran past the last frame of the script");
        frames.push_back(CFrame{now, screen, frameBytes, frameWrites, CountMismatches()});
        frameBytes.clear();
        frameWrites = 0;
    }
    const long long end = now + milliseconds;
    long long wake = end;
    // Input already due but unread makes the wake time now, so the sleep ends without time
    // passing.
    if (const long long next = NextEvent(); next >= 0)
        wake = std::min(wake, std::max(next, now));
    if (inputEndsAt > now)
        wake = std::min(wake, inputEndsAt);
    AdvanceTo(wake);
    sleepCutShort = now < end;
    // Returns the time left: a sleep of 50 begun at 100 with a key at 120 returns 30, and the
    // sleep that follows records no new frame.
    return static_cast<int>(end - now);
}

void CVirtualTerminal::SetSignalKeys(bool on)
{
    // Only a change from on to off starts a key wait; turning the keys off again while they are
    // off does not, and cancels one not yet recorded.
    keyWaitStarting = signalKeys && !on;
    signalKeys = on;
    events.push_back(on ? "signal keys on" : "signal keys off");
}

bool CVirtualTerminal::RaiseSignalKey(int code)
{
    if (raisesSignalKeys)
        events.push_back("signal key " + std::to_string(code));
    return raisesSignalKeys;
}

bool CVirtualTerminal::TakeRepaint()
{
    const bool taken = repaint;
    repaint = false;
    return taken;
}

void CVirtualTerminal::Restore()
{
    // Goes through Write, so the exit sequence is in the output and events, and over a link may
    // still be on its way at restoredAt.
    Write(exitSequence.data(), exitSequence.size());
    restored = true;
    restoredAt = now;
}

// Counts the cells the console has written that the terminal does not show as drawn.
int CVirtualTerminal::CountMismatches() const
{
    return compared != nullptr ? CountDifferences(*compared, screen, !asciiGlyphs) : 0;
}
