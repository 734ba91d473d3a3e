// The console functions the game calls, for a game played inside the benchmark: each call is
// recorded and acted on by a screen buffer as the game's own console acts on it, and the keys
// come from a script instead of a terminal. Programs link it in place of paddle_console_api.

#include "CConsoleRecording.h"

#include "console/Platform.h"
#include "console/emulated/CScreenBuffer.h"
#include "console/emulated/CStdoutCapture.h"
#include "game/CGame.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {

constexpr int columns = 80;
constexpr int rows = 25;
constexpr int spaceKey = 32;
constexpr int escKey = 27;

char consoleObject;
HANDLE const consoleHandle = &consoleObject;

class CRecorder {
public:
    explicit CRecorder(int frames) : framesLeft(frames) { recording.emplace_back(); }

    CScreenBuffer& Screen() { return screen; }
    void Add(CConsoleCall call) { recording.back().push_back(std::move(call)); }
    void Write(const char* bytes, std::size_t size)
    {
        screen.Write(bytes, size);
        Add({CConsoleCall::EKind::write, 0, 0, 0, 0, std::string(bytes, size)});
    }
    void Sleep()
    {
        recording.emplace_back();
        --framesLeft;
    }
    // After the frames asked for, Esc is waiting.
    bool KeyWaiting()
    {
        escWaiting = framesLeft <= 0;
        return escWaiting;
    }
    // A read with no key waiting is a box waiting for one: the console is shown, and Space
    // closes the box.
    int ReadKey()
    {
        if (escWaiting) {
            escWaiting = false;
            return escKey;
        }
        recording.emplace_back();
        return spaceKey;
    }
    std::vector<CConsoleFrame> Take() { return std::move(recording); }

private:
    CScreenBuffer screen{columns, rows};
    std::vector<CConsoleFrame> recording;
    int framesLeft;
    bool escWaiting = false;
};

CRecorder* recorder = nullptr;

bool IsConsole(HANDLE handle) { return handle == consoleHandle && recorder != nullptr; }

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
    CRecorder recording(frames);
    recorder = &recording;
    CStdoutCapture capture;
    capture.Start([](void*, const char* bytes, std::size_t size) { recorder->Write(bytes, size); }, nullptr);
    delete new CGame;
    capture.Stop();
    recorder = nullptr;
    return recording.Take();
}

HANDLE GetStdHandle(DWORD which)
{
    return which == STD_OUTPUT_HANDLE ? consoleHandle : nullptr;
}

BOOL SetConsoleCursorPosition(HANDLE console, COORD position)
{
    if (!IsConsole(console) || !recorder->Screen().MoveCursor(position.X, position.Y))
        return 0;
    recorder->Add({CConsoleCall::EKind::moveCursor, position.X, position.Y, 0, 0, {}});
    return 1;
}

BOOL SetConsoleTextAttribute(HANDLE console, WORD attribute)
{
    if (!IsConsole(console))
        return 0;
    recorder->Screen().SetAttribute(attribute);
    recorder->Add({CConsoleCall::EKind::setAttribute, 0, 0, attribute, 0, {}});
    return 1;
}

BOOL GetConsoleScreenBufferInfo(HANDLE console, CONSOLE_SCREEN_BUFFER_INFO* info)
{
    if (!IsConsole(console) || info == nullptr)
        return 0;
    const CScreenBuffer& screen = recorder->Screen();
    info->dwSize = {static_cast<SHORT>(screen.Width()), static_cast<SHORT>(screen.Height())};
    info->dwCursorPosition = {static_cast<SHORT>(screen.CursorX()), static_cast<SHORT>(screen.CursorY())};
    info->wAttributes = screen.Attribute();
    return 1;
}

BOOL FillConsoleOutputCharacterA(HANDLE console, char glyph, DWORD count, COORD start, DWORD* written)
{
    if (!IsConsole(console))
        return 0;
    const auto filled = recorder->Screen().FillGlyph(static_cast<unsigned char>(glyph), count, start.X, start.Y);
    recorder->Add({CConsoleCall::EKind::fillGlyph, start.X, start.Y, static_cast<unsigned char>(glyph), filled, {}});
    if (written != nullptr)
        *written = static_cast<DWORD>(filled);
    return filled > 0 || count == 0;
}

BOOL FillConsoleOutputAttribute(HANDLE console, WORD attribute, DWORD count, COORD start, DWORD* written)
{
    if (!IsConsole(console))
        return 0;
    const auto filled = recorder->Screen().FillAttribute(attribute, count, start.X, start.Y);
    recorder->Add({CConsoleCall::EKind::fillAttribute, start.X, start.Y, attribute, filled, {}});
    if (written != nullptr)
        *written = static_cast<DWORD>(filled);
    return filled > 0 || count == 0;
}

void Sleep(DWORD)
{
    recorder->Sleep();
}

int _kbhit()
{
    return recorder->KeyWaiting() ? 1 : 0;
}

int _getch()
{
    return recorder->ReadKey();
}

int _cprintf(const char* format, ...)
{
    char text[256];
    va_list values;
    va_start(values, format);
    const int size = std::vsnprintf(text, sizeof text, format, values);
    va_end(values);
    // The game's texts are all shorter than a row.
    if (size > 0)
        recorder->Write(text, std::min(static_cast<std::size_t>(size), sizeof text - 1));
    return size;
}
