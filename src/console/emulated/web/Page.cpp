#include "Page.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

// Module.page: Write(bytes), KeysWaiting(), Take(count), which gives up to `count` bytes of one
// piece of input and whether it came from the keyboard, and Wait(ms), whose promise settles once
// a key is waiting or the time has passed, and the terminal's size.
EM_JS(void, PageWrite, (const char* bytes, std::size_t size), { Module.page.Write(HEAPU8.slice(bytes, bytes + size)); });
EM_JS(int, PageKeysWaiting, (), { return Module.page.KeysWaiting(); });
EM_JS(int, PageTake, (unsigned char* bytes, int size, bool* mayRepeat), {
    const taken = Module.page.Take(size);
    HEAPU8.set(taken.bytes, bytes);
    HEAPU8[mayRepeat] = taken.mayRepeat ? 1 : 0;
    return taken.bytes.length;
});
EM_JS(int, PageColumns, (), { return Module.page.columns; });
EM_JS(int, PageRows, (), { return Module.page.rows; });
EM_JS(double, PageNow, (), { return performance.now(); });

// A function of Asyncify's, whose import goes by a name of its own: the callers, which see only
// Page.h, reach it through this one.
EM_ASYNC_JS(void, AwaitPage, (int milliseconds), { await Module.page.Wait(milliseconds); });

void PageWait(int milliseconds)
{
    AwaitPage(milliseconds);
}
