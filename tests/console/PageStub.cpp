#include "PageStub.h"

#include "console/emulated/web/Page.h"

#include <gtest/gtest.h>

#include <algorithm>

CPageStub& PageStub()
{
    static CPageStub page;
    return page;
}

extern "C" {

void PageWrite(const char* bytes, std::size_t size)
{
    PageStub().written.append(bytes, size);
}

int PageKeysWaiting()
{
    return PageStub().keys.empty() ? 0 : 1;
}

// Every key comes from the keyboard.
int PageTake(unsigned char* bytes, int size, bool* mayRepeat)
{
    *mayRepeat = true;
    std::string& keys = PageStub().keys;
    const std::size_t taken = std::min(keys.size(), static_cast<std::size_t>(std::max(size, 0)));
    std::copy_n(keys.begin(), taken, bytes);
    keys.erase(0, taken);
    return static_cast<int>(taken);
}

// The page settles the wait once a key is waiting or the time has passed; with no key and no
// limit it would never settle, which no test may ask of it.
void PageWait(int milliseconds)
{
    if (!PageStub().keys.empty())
        return;
    if (milliseconds < 0) {
        ADD_FAILURE() << "the page would wait for ever for a key";
        return;
    }
    PageStub().now += milliseconds;
}

int PageColumns()
{
    return PageStub().columns;
}

int PageRows()
{
    return PageStub().rows;
}

double PageNow()
{
    return PageStub().now;
}
}
