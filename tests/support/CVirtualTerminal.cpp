#include "CVirtualTerminal.h"

#include "console/posix/CConsoleHost.h"
#include "console/posix/Cp437.h"

#include <algorithm>

namespace {

// The ANSI colour a terminal shows for the foreground or background of a console attribute.
int AnsiColour(int windowsColour)
{
    static constexpr int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return ansi[windowsColour & 7] | (windowsColour & 8);
}

}  // namespace

CVirtualTerminal::CVirtualTerminal(int columns, int rows, char32_t prior) : screen(columns, rows, prior) {}

void CVirtualTerminal::Type(long long at, std::string bytes)
{
    auto place = std::upper_bound(input.begin(), input.end(), at, [](long long t, const CInput& i) { return t < i.at; });
    input.insert(place, CInput{at, std::move(bytes)});
}

void CVirtualTerminal::EndInput(long long at) { inputEndsAt = at; }

void CVirtualTerminal::Resize(int columns, int rows)
{
    screen = CVtScreen(screen, columns, rows);
    repaint = true;
}

int CVirtualTerminal::Deliver(unsigned char* bytes, int size)
{
    int count = 0;
    while (count < size && !input.empty() && input.front().at <= now) {
        std::string& next = input.front().bytes;
        const int taken = std::min(size - count, static_cast<int>(next.size()));
        std::copy_n(next.begin(), taken, bytes + count);
        count += taken;
        next.erase(0, static_cast<std::size_t>(taken));
        if (next.empty())
            input.pop_front();
    }
    return count;
}

int CVirtualTerminal::Read(unsigned char* bytes, int size, int timeoutMs)
{
    if (inputEndsAt >= 0 && now >= inputEndsAt)
        return -1;
    if (const int count = Deliver(bytes, size); count > 0)
        return count;
    if (timeoutMs == 0)
        return 0;
    long long next = input.empty() ? -1 : input.front().at;
    if (inputEndsAt >= 0 && (next < 0 || inputEndsAt < next))
        next = inputEndsAt;
    if (timeoutMs < 0) {
        if (next < 0)
            throw CScriptEnded("the game waits for a key the script never types");
        signalKeysWhileWaiting.push_back(signalKeys);
        now = next;
    } else {
        now = next < 0 ? now + timeoutMs : std::min(now + timeoutMs, next);
    }
    if (inputEndsAt >= 0 && now >= inputEndsAt)
        return -1;
    return Deliver(bytes, size);
}

void CVirtualTerminal::Write(const char* bytes, std::size_t size)
{
    output.append(bytes, size);
    frameBytes.append(bytes, size);
    ++frameWrites;
    screen.Feed(std::string_view(bytes, size));
}

void CVirtualTerminal::Sleep(int milliseconds)
{
    if (static_cast<int>(frames.size()) >= maxFrames)
        throw CScriptEnded("the game ran past the last frame of the script");
    frames.push_back(CFrame{now, screen, frameBytes, frameWrites, CountMismatches()});
    frameBytes.clear();
    frameWrites = 0;
    now += milliseconds;
}

void CVirtualTerminal::SetSignalKeys(bool on)
{
    if (signalKeys && !on)
        keyWaits.push_back(CKeyWait{now, screen, CountMismatches()});
    signalKeys = on;
}

bool CVirtualTerminal::TakeRepaint()
{
    const bool taken = repaint;
    repaint = false;
    return taken;
}

void CVirtualTerminal::Restore()
{
    Write(exitSequence.data(), exitSequence.size());
    restored = true;
}

// Compares the cells the console has written with what the terminal shows.
int CVirtualTerminal::CountMismatches() const
{
    const CScreenBuffer& buffer = CConsoleHost::Instance().Screen();
    int mismatches = 0;
    for (int y = 0; y < std::min(buffer.Height(), screen.Rows()); ++y)
        for (int x = 0; x < std::min(buffer.Width(), screen.Columns()); ++x) {
            const CCell& cell = buffer.At(x, y);
            if (!cell.written)
                continue;
            const CVtScreen::CCell& shown = screen.At(x, y);
            const int foreground = AnsiColour(cell.attribute & 0x0F);
            const int background = AnsiColour(cell.attribute >> 4 & 0x0F);
            bool blank = false;
            char32_t glyph = 0;
            int blankBackground = background;
            if (asciiGlyphs) {
                glyph = static_cast<unsigned char>(Cp437ToAscii(cell.glyph));
                blank = glyph == U' ' || cell.glyph == 0xDB;
                if (cell.glyph == 0xDB)
                    blankBackground = foreground;  // a solid cell is a space in its colour
            } else {
                glyph = Cp437ToUnicode(cell.glyph);
                blank = glyph == U' ' || (cell.glyph == 0xDB && foreground == background);
            }
            const bool same = blank ? shown.character == U' ' && shown.background == blankBackground
                                    : shown.character == glyph && shown.foreground == foreground && shown.background == background;
            mismatches += same ? 0 : 1;
        }
    return mismatches;
}
