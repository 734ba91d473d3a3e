#pragma once

#include "CConsoleRecording.h"
#include "console/emulated/CConsoleHost.h"
#include "console/emulated/CConsoleObserver.h"
#include "console/emulated/CTerminalIo.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Each sleep of the game, and each wait for a key, starts the next entry of the recording: the
// console is shown there. A box waiting for a key gets Space. After the frames asked for, Esc
// is typed, early enough that the console's wait for what may follow it is over by the next
// frame's poll of the keys. Its keys are its script's, its clock moves only when the game
// sleeps, and what is written to it goes nowhere.
class CRecorder final : public CTerminalIo, public CConsoleObserver {
public:
    static constexpr int columns = 80;
    static constexpr int rows = 25;

    explicit CRecorder(int frames) : framesLeft(frames) { recording.emplace_back(); }

    std::vector<CConsoleFrame> Take() { return std::move(recording); }
    // What printf wrote, which reaches the console through standard output.
    void Printed(const char* bytes, std::size_t size)
    {
        CConsoleHost::Instance().Write(bytes, size);
        TextWritten(bytes, size);
    }

    // Next to the game, erasing as xterm does; standard output the recorder captures itself.
    CTerminalTraits Traits() override { return {.takesStandardOutput = false}; }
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
    static constexpr unsigned char spaceKey = ' ';
    static constexpr unsigned char escKey = 0x1B;

    void Add(CConsoleCall call) { recording.back().push_back(std::move(call)); }

    std::vector<CConsoleFrame> recording;
    int framesLeft;  // sleeps to go before the game is to end
    bool escTyped = false;
    long long now = 0;
};
