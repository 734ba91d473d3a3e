/*
 * Passes terminal calls on to the page's functions, turning auto-wrap off at construction and back
 * on in Restore.
 */
#include "CBrowserTerminal.h"

#include "Page.h"

#include <algorithm>

namespace {

constexpr char autoWrapOff[] = "\x1b[?7l";  // writing the bottom-right cell must not scroll
constexpr char autoWrapOn[] = "\x1b[?7h";

}  // namespace

CBrowserTerminal::CBrowserTerminal()
{
    Write(autoWrapOff, sizeof autoWrapOff - 1);
}

int CBrowserTerminal::Read(unsigned char* bytes, int size, int timeoutMs)
{
    // A timeout of 0 polls; input already waiting is taken without yielding to the browser.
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
    return static_cast<long long>(PageNow());
}

// Returns the milliseconds left when a key cuts the sleep short: 100 asked, key after 30, 70
// returned. The key stays queued for Read.
int CBrowserTerminal::Sleep(int milliseconds)
{
    const long long end = Now() + milliseconds;
    if (!PageKeysWaiting())
        PageWait(milliseconds);
    // A wait that overruns gives 0, not a negative remainder.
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
