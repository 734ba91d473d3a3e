#include "CBrowserTerminal.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <algorithm>

namespace {

// The page's side, Module.page: Write(bytes), KeysWaiting(), Take(count), which gives up to
// `count` bytes of one piece of input and whether it came from the keyboard (which repeats a key
// held down), and Wait(ms), whose promise settles once a key is waiting or the time has passed
// (-1: no time limit), and the terminal's size.
EM_JS(void, PageWrite, (const char* bytes, std::size_t size), { Module.page.Write(HEAPU8.slice(bytes, bytes + size)); });
EM_JS(int, PageKeysWaiting, (), { return Module.page.KeysWaiting(); });
EM_JS(int, PageTake, (unsigned char* bytes, int size, bool* mayRepeat), {
    const taken = Module.page.Take(size);
    HEAPU8.set(taken.bytes, bytes);
    HEAPU8[mayRepeat] = taken.mayRepeat ? 1 : 0;
    return taken.bytes.length;
});
EM_ASYNC_JS(void, PageWait, (int milliseconds), { await Module.page.Wait(milliseconds); });
EM_JS(int, PageColumns, (), { return Module.page.columns; });
EM_JS(int, PageRows, (), { return Module.page.rows; });

constexpr char autoWrapOff[] = "\x1b[?7l";  // writing the bottom-right cell must not scroll
constexpr char autoWrapOn[] = "\x1b[?7h";

}  // namespace

CTerminalIo& ProcessTerminal()
{
    static CBrowserTerminal* const terminal = new CBrowserTerminal;
    return *terminal;
}

CBrowserTerminal::CBrowserTerminal()
{
    Write(autoWrapOff, sizeof autoWrapOff - 1);
}

int CBrowserTerminal::Read(unsigned char* bytes, int size, int timeoutMs)
{
    if (timeoutMs != 0 && !PageKeysWaiting())
        PageWait(timeoutMs);
    return PageTake(bytes, size, &mayRepeat);
}

void CBrowserTerminal::Write(const char* bytes, std::size_t size)
{
    PageWrite(bytes, size);
}

long long CBrowserTerminal::Now()
{
    return static_cast<long long>(emscripten_get_now());
}

int CBrowserTerminal::Sleep(int milliseconds)
{
    const long long end = Now() + milliseconds;
    if (!PageKeysWaiting())
        PageWait(milliseconds);
    return static_cast<int>(std::max(end - Now(), 0LL));
}

int CBrowserTerminal::Columns()
{
    return PageColumns();
}
int CBrowserTerminal::Rows()
{
    return PageRows();
}

void CBrowserTerminal::Restore()
{
    Write(exitSequence.data(), exitSequence.size());
    Write(autoWrapOn, sizeof autoWrapOn - 1);
}
