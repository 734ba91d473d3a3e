// The game played inside the benchmark on the emulated console, with its calls recorded through
// the console's observer. The terminal under the console is the recorder's own: its keys come
// from a script, its clock moves only when the game sleeps, and what is shown on it goes
// nowhere, since the recording is replayed on real terminals afterwards.

#include "CConsoleRecording.h"

#include "CRecorder.h"
#include "console/emulated/CConsoleHost.h"
#include "console/emulated/CScreenBuffer.h"
#include "console/emulated/CStdoutCapture.h"
#include "game/CGame.h"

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
