#pragma once

#include "CVirtualLink.h"
#include "CVtScreen.h"
#include "console/emulated/CScreenBuffer.h"
#include "console/emulated/CTerminalIo.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A terminal for tests, on virtual time: key bytes become readable at scripted times, reads and
// sleeps advance the clock instead of waiting, and what is written lands on a CVtScreen. At each
// sleep it records the screen as a person would see it during that sleep.
class CVirtualTerminal final : public CTerminalIo {
public:
    // Thrown from a read that would wait for input the script never sends, and from the sleep
    // after the last frame allowed.
    struct CScriptEnded : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    struct CFrame {
        long long at;       // virtual time the sleep started
        CVtScreen screen;   // what the terminal showed during it
        std::string bytes;  // written since the previous frame
        int writes;         // write calls since the previous frame
        int mismatches;     // cells where the terminal differs from the console's buffer
    };

    // The console turns the signal keys off when it starts waiting for a key and then shows its
    // screen: what the terminal showed at the first read after that, which is what a message
    // box looks like.
    struct CKeyWait {
        long long at;
        CVtScreen screen;
        int mismatches;  // as in CFrame
    };

    explicit CVirtualTerminal(int columns = 80, int rows = 25, char32_t prior = U'.');

    // The console's screen buffer that each frame's screen is compared with; without one, no
    // frame counts mismatches.
    void CompareWith(const CScreenBuffer& console) { compared = &console; }

    // The bytes become readable at virtual time `at` (ms).
    void Type(long long at, std::string bytes);
    // The same, as the web page hands over the keys of its touch screen: each a press of its own,
    // never a key held down, and read apart from what is typed.
    void Press(long long at, std::string bytes);
    // From `at` on, reads fail: the input has gone.
    void EndInput(long long at);
    // Reads fail from the start: there is no terminal to read keys from.
    void NoInput() { EndInput(0); }
    // Ctrl+C, Ctrl+Z and Ctrl+\ that arrive as codes while the signal keys are on raise their
    // signals, as where they are sent in a keyboard protocol: recorded as "signal key N".
    void SetRaisesSignalKeys(bool raises) { raisesSignalKeys = raises; }
    void SetMaxFrames(int most) { maxFrames = most; }
    // The console draws ASCII look-alikes (its locale is not UTF-8): compare with those.
    void SetAsciiGlyphs(bool ascii) { asciiGlyphs = ascii; }
    // The terminal changes size (its content is kept where it fits) and reports a repaint.
    void Resize(int columns, int rows);
    // The terminal changes size so at virtual time `at`, as a window resized then: a read or a
    // sleep that waits at that moment ends, as the resize's signal ends it.
    void ResizeAt(long long at, int columns, int rows);
    // What the terminal at the far end of a link sends back for a cursor position request that
    // reached it, and when it sends it; nothing, where it never answers that request.
    struct CAnswer {
        long long at;
        std::string text;
    };
    using CAnswering = std::function<std::optional<CAnswer>(long long reachedAt, const CVtScreen& screen)>;
    // A terminal's answer: at once, where its cursor is.
    static std::optional<CAnswer> AnswerAtOnce(long long reachedAt, const CVtScreen& screen);
    // The terminal sits at the end of a slow link (see CVirtualLink), `delayMs` across each way
    // (what is typed at it too), and answers the cursor position requests that reach it as
    // `answering` says (never, where empty); the console paces its frames by the answers. `shown`
    // is called each millisecond of the link. Set before the console starts on the terminal.
    void SetLink(int bytesPerSecond, std::size_t holds, long long delayMs, CAnswering answering,
                 std::function<void(long long now, const CVtScreen&)> shown = {});
    const CVirtualLink& Link() const { return *link; }
    // Time passes until everything written has come over the link.
    void CatchUp();

    const CVtScreen& Screen() const { return screen; }
    const std::vector<CFrame>& Frames() const { return frames; }
    const std::vector<CKeyWait>& KeyWaits() const { return keyWaits; }
    const std::string& Output() const { return output; }
    bool Restored() const { return restored; }
    // When each answer reached the console's side of the link, and when the terminal was handed
    // back: an answer after that reaches whatever reads the terminal next, the shell.
    const std::vector<long long>& AnswersArrivedAt() const { return answersArrivedAt; }
    long long RestoredAt() const { return restoredAt; }
    bool SignalKeys() const { return signalKeys; }
    // The signal-key setting in force during each read that had to wait.
    const std::vector<bool>& SignalKeysWhileWaiting() const { return signalKeysWhileWaiting; }
    // What was done to the terminal, in order: "write", "signal keys off", "signal keys on",
    // "signal key N".
    const std::vector<std::string>& Events() const { return events; }

    // Paced by its answers where it sits behind a link, which is set before the console starts.
    CTerminalTraits Traits() override { return {.pacedByAnswers = link.has_value()}; }
    int Read(unsigned char* bytes, int size, int timeoutMs) override;
    bool ReadMayRepeat() override { return !readPressed; }
    void Write(const char* bytes, std::size_t size) override;
    bool Backlogged() override { return !heldBack.empty(); }
    long long Now() override { return now; }
    int Sleep(int milliseconds) override;
    int Columns() override { return screen.Columns(); }
    int Rows() override { return screen.Rows(); }
    bool TakeRepaint() override;
    void SetSignalKeys(bool on) override;
    bool RaiseSignalKey(int code) override;
    void SetExitSequence(const char* bytes, std::size_t size) override { exitSequence.assign(bytes, size); }
    void Restore() override;

private:
    struct CInput {
        long long at;
        std::string bytes;
        bool pressed;
    };
    struct CResize {
        long long at;
        int columns;
        int rows;
    };

    void Add(CInput added);

    int Deliver(unsigned char* bytes, int size);
    // The time of the next key or resize, earliest first; -1 where none is scripted.
    long long NextEvent() const;
    bool ApplyResizes();
    void AdvanceTo(long long target);
    void SendHeldBack();
    int CountMismatches() const;

    CVtScreen screen;
    std::optional<CVirtualLink> link;
    CAnswering answering;
    std::vector<long long> answersArrivedAt;
    std::function<void(long long now, const CVtScreen&)> onShown;
    std::string heldBack;  // written, not yet taken by the link
    const CScreenBuffer* compared = nullptr;
    std::deque<CInput> input;     // in time order
    std::deque<CResize> resizes;  // likewise
    bool readPressed = false;     // what the last read returned was pressed
    long long inputEndsAt = -1;
    long long now = 0;
    std::string output;
    std::string frameBytes;
    int frameWrites = 0;
    std::vector<CFrame> frames;
    int maxFrames = 2000;
    bool raisesSignalKeys = false;
    bool asciiGlyphs = false;
    bool signalKeys = true;
    bool repaint = false;
    bool restored = false;
    long long restoredAt = -1;
    std::string exitSequence;
    std::vector<bool> signalKeysWhileWaiting;
    std::vector<CKeyWait> keyWaits;
    bool keyWaitStarting = false;
    bool sleepCutShort = false;
    std::vector<std::string> events;
};
