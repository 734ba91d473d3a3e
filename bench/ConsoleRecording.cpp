// The game played inside the benchmark on the emulated console, with its calls recorded through
// the console's observer. The terminal under the console is the recorder's own: its keys come
// from a script, its clock moves only when the game sleeps, and what is shown on it goes
// nowhere, since the recording is replayed on real terminals afterwards.

#include "CConsoleRecording.h"

#include "console/emulated/CConsoleHost.h"
#include "console/emulated/CConsoleObserver.h"
#include "console/emulated/CScreenBuffer.h"
#include "console/emulated/CStdoutCapture.h"
#include "console/emulated/CTerminalIo.h"
#include "game/CGame.h"

namespace {

constexpr int columns = 80;
constexpr int rows = 25;
constexpr unsigned char spaceKey = ' ';
constexpr unsigned char escKey = 0x1B;

// Each sleep of the game, and each wait for a key, starts the next entry of the recording: the
// console is shown there. A box waiting for a key gets Space. After the frames asked for, Esc
// is typed, early enough that the console's wait for what may follow it is over by the next
// frame's poll of the keys.
class CRecorder final : public CTerminalIo, public CConsoleObserver {
public:
    explicit CRecorder(int frames) : framesLeft(frames) { recording.emplace_back(); }

    std::vector<CConsoleFrame> Take() { return std::move(recording); }
    // What printf wrote, which reaches the console through standard output.
    void Printed(const char* bytes, std::size_t size)
    {
        CConsoleHost::Instance().Write(bytes, size);
        TextWritten(bytes, size);
    }

    int Read(unsigned char* bytes, int, int timeoutMs) override
    {
        if (timeoutMs < 0) {
            recording.emplace_back();
            bytes[0] = spaceKey;
            return 1;
        }
        if (framesLeft == 1 && !escTyped) {
            escTyped = true;
            bytes[0] = escKey;
            return 1;
        }
        return 0;
    }
    void Write(const char*, std::size_t) override {}
    long long Now() override { return now; }
    int Sleep(int milliseconds) override
    {
        recording.emplace_back();
        --framesLeft;
        now += milliseconds;
        return 0;
    }
    int Columns() override { return columns; }
    int Rows() override { return rows; }
    bool TakeRepaint() override { return false; }
    void SetSignalKeys(bool) override {}
    bool TakesStandardOutput() override { return false; }  // the recorder captures it itself
    void SetExitSequence(const char*, std::size_t) override {}
    void Restore() override {}

    void CursorMoved(int x, int y) override { Add({CConsoleCall::EKind::moveCursor, x, y, 0, 0, {}}); }
    void AttributeSet(std::uint16_t attribute) override { Add({CConsoleCall::EKind::setAttribute, 0, 0, attribute, 0, {}}); }
    // An empty text (the game writes some) is left out: replayed, it would cost an encoder a
    // call that does nothing.
    void TextWritten(const char* bytes, std::size_t size) override
    {
        if (size > 0)
            Add({CConsoleCall::EKind::write, 0, 0, 0, 0, std::string(bytes, size)});
    }
    void GlyphFilled(unsigned char glyph, std::size_t count, int x, int y) override
    {
        Add({CConsoleCall::EKind::fillGlyph, x, y, glyph, count, {}});
    }
    void AttributeFilled(std::uint16_t attribute, std::size_t count, int x, int y) override
    {
        Add({CConsoleCall::EKind::fillAttribute, x, y, attribute, count, {}});
    }

private:
    void Add(CConsoleCall call) { recording.back().push_back(std::move(call)); }

    std::vector<CConsoleFrame> recording;
    int framesLeft;  // sleeps to go before the game is to end
    bool escTyped = false;
    long long now = 0;
};

}  // namespace

void ApplyCall(CScreenBuffer& screen, const CConsoleCall& call)
{
    switch (call.kind) {
    case CConsoleCall::EKind::moveCursor:
        screen.MoveCursor(call.x, call.y);
        break;
    case CConsoleCall::EKind::setAttribute:
        screen.SetAttribute(call.value);
        break;
    case CConsoleCall::EKind::write:
        screen.Write(call.text.data(), call.text.size());
        break;
    case CConsoleCall::EKind::fillGlyph:
        screen.FillGlyph(static_cast<unsigned char>(call.value), call.count, call.x, call.y);
        break;
    case CConsoleCall::EKind::fillAttribute:
        screen.FillAttribute(call.value, call.count, call.x, call.y);
        break;
    }
}

std::vector<CConsoleFrame> RecordGame(int frames)
{
    CRecorder recorder(frames);
    CConsoleHost::Start(recorder);
    ObserveConsole(&recorder);
    CStdoutCapture capture;
    capture.Start(
        [](void* context, const char* bytes, std::size_t size) { static_cast<CRecorder*>(context)->Printed(bytes, size); },
        &recorder);
    delete new CGame;
    capture.Stop();
    ObserveConsole(nullptr);
    CConsoleHost::Stop();
    return recorder.Take();
}
