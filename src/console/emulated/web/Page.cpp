#include "Page.h"

#include <emscripten/em_js.h>

// Module.page: Write(bytes), KeysWaiting(), Take(count) and Wait(ms), whose promise settles once
// a key is waiting or the time has passed, and the terminal's size.
EM_JS(void, PageWrite, (const char* bytes, std::size_t size), { Module.page.Write(HEAPU8.slice(bytes, bytes + size)); });
EM_JS(int, PageKeysWaiting, (), { return Module.page.KeysWaiting(); });
EM_JS(int, PageTake, (unsigned char* bytes, int size), {
    const taken = Module.page.Take(size);
    HEAPU8.set(taken, bytes);
    return taken.length;
});
EM_ASYNC_JS(void, PageWait, (int milliseconds), { await Module.page.Wait(milliseconds); });
EM_JS(int, PageColumns, (), { return Module.page.columns; });
EM_JS(int, PageRows, (), { return Module.page.rows; });
EM_JS(double, PageNow, (), { return performance.now(); });
