/*
 * Carries the game's console calls to the one CConsoleHost instance: text, sleeping and keys go to
 * the host itself, while cursor, colour and fill calls go to its screen buffer. Calls that take a
 * handle compare it with the single console handle first and return 0 on a mismatch, before the
 * host is reached. An observer, when one is set, is told of each write, move, attribute change and
 * fill after the host or screen has been given it; queries, sleeps and key reads are not reported.
 */
#include "ConsoleApi.h"

#include "CConsoleHost.h"
#include "CConsoleObserver.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The handle of the console's screen buffer, the only one there is.
char consoleObject;
// Only the address of the object matters: it is non-null and unique, so it cannot equal the
// nullptr that GetStdHandle gives for other devices.
HANDLE const consoleHandle = &consoleObject;

// Not owned: nothing here deletes it, so it must outlive its use or be replaced with null through
// ObserveConsole.
CConsoleObserver* observer = nullptr;

bool IsConsole(HANDLE handle)
{
    return handle == consoleHandle;
}

CScreenBuffer& Screen()
{
    return CConsoleHost::Instance().Screen();
}

void WriteText(const char* text, std::size_t size)
{
    CConsoleHost::Instance().Write(text, size);
    if (observer != nullptr)
        observer->TextWritten(text, size);
}

int WriteFormatted(const char* format, va_list values)
{
    // The first vsnprintf uses up `values`, so a second pass over the arguments needs this copy,
    // made beforehand.
    va_list again;
    va_copy(again, values);
    char text[256];
    const int size = std::vsnprintf(text, sizeof text, format, values);
    // The size excludes the terminator: 255 characters fit in the 256 bytes, 256 take the longer
    // path. A negative size, a formatting error, writes nothing and is returned as it is.
    if (size >= 0 && static_cast<std::size_t>(size) < sizeof text) {
        WriteText(text, static_cast<std::size_t>(size));
    } else if (size >= 0) {
        std::string longer(static_cast<std::size_t>(size) + 1, '\0');
        std::vsnprintf(longer.data(), longer.size(), format, again);
        WriteText(longer.data(), static_cast<std::size_t>(size));
    }
    va_end(again);
    return size;
}

}  // namespace

void ObserveConsole(CConsoleObserver* newObserver)
{
    observer = newObserver;
}

HANDLE GetStdHandle(DWORD which)
{
    return which == STD_OUTPUT_HANDLE ? consoleHandle : nullptr;
}

BOOL SetConsoleCursorPosition(HANDLE console, COORD position)
{
    if (!IsConsole(console) || !Screen().MoveCursor(position.X, position.Y))
        return 0;
    if (observer != nullptr)
        observer->CursorMoved(position.X, position.Y);
    return 1;
}

BOOL SetConsoleTextAttribute(HANDLE console, WORD attribute)
{
    if (!IsConsole(console))
        return 0;
    Screen().SetAttribute(attribute);
    if (observer != nullptr)
        observer->AttributeSet(attribute);
    return 1;
}

BOOL GetConsoleScreenBufferInfo(HANDLE console, CONSOLE_SCREEN_BUFFER_INFO* info)
{
    if (!IsConsole(console) || info == nullptr)
        return 0;
    const CScreenBuffer& screen = Screen();
    info->dwSize = {static_cast<SHORT>(screen.Width()), static_cast<SHORT>(screen.Height())};
    info->dwCursorPosition = {static_cast<SHORT>(screen.CursorX()), static_cast<SHORT>(screen.CursorY())};
    info->wAttributes = screen.Attribute();
    return 1;
}

BOOL FillConsoleOutputCharacterA(HANDLE console, char glyph, DWORD count, COORD start, DWORD* written)
{
    if (!IsConsole(console))
        return 0;
    const auto filled = Screen().FillGlyph(static_cast<unsigned char>(glyph), count, start.X, start.Y);
    // The observer and `written` get the count the screen reports as filled, which need not be the
    // count asked for.
    if (observer != nullptr)
        observer->GlyphFilled(static_cast<unsigned char>(glyph), filled, start.X, start.Y);
    if (written != nullptr)
        *written = static_cast<DWORD>(filled);
    // Filling nothing counts as failure unless nothing was asked for.
    return filled > 0 || count == 0;
}

BOOL FillConsoleOutputAttribute(HANDLE console, WORD attribute, DWORD count, COORD start, DWORD* written)
{
    if (!IsConsole(console))
        return 0;
    const auto filled = Screen().FillAttribute(attribute, count, start.X, start.Y);
    if (observer != nullptr)
        observer->AttributeFilled(attribute, filled, start.X, start.Y);
    if (written != nullptr)
        *written = static_cast<DWORD>(filled);
    return filled > 0 || count == 0;
}

void Sleep(DWORD milliseconds)
{
    CConsoleHost::Instance().Sleep(static_cast<int>(milliseconds));
}

int _kbhit()
{
    return CConsoleHost::Instance().KeyWaiting() ? 1 : 0;
}

int _getch()
{
    return CConsoleHost::Instance().ReadKey();
}

// The game's own formats are a lone %c or %s, or text alone: those go to the screen as they are,
// and only a format that needs formatting is formatted.
int _cprintf(const char* format, ...)
{
    va_list values;
    va_start(values, format);
    int size = 0;
    // The tests run left to right and stop at the terminator, so an empty format or a single "%"
    // is not read past its end. "%%" passes too, but matches neither branch below and is formatted
    // to one "%".
    const bool lone = format[0] == '%' && format[1] != '\0' && format[2] == '\0';
    if (lone && format[1] == 'c') {
        // A char passed through an ellipsis arrives promoted to int, so it has to be fetched as
        // one.
        const char glyph = static_cast<char>(va_arg(values, int));
        WriteText(&glyph, 1);
        size = 1;
    } else if (lone && format[1] == 's') {
        const char* text = va_arg(values, const char*);
        size = static_cast<int>(std::strlen(text));
        WriteText(text, static_cast<std::size_t>(size));
    } else if (std::strchr(format, '%') == nullptr) {
        size = static_cast<int>(std::strlen(format));
        WriteText(format, static_cast<std::size_t>(size));
    } else {
        size = WriteFormatted(format, values);
    }
    va_end(values);
    return size;
}
