/*
 * Passes calls through to the watched terminal, showing the taps the bytes on the way.
 */
#include "CTappedTerminal.h"

CTerminalTraits CTappedTerminal::Traits()
{
    CTerminalTraits traits = terminal.Traits();
    traits.pacedByAnswers = false;
    traits.takesStandardOutput = false;
    return traits;
}

int CTappedTerminal::Read(unsigned char* bytes, int size, int timeoutMs)
{
    const int count = terminal.Read(bytes, size, timeoutMs);
    // A timeout or a failed read gives no bytes, so the tap is not called.
    if (count > 0 && onRead)
        onRead(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
    return count;
}

void CTappedTerminal::Write(const char* bytes, std::size_t size)
{
    if (onWrite)
        onWrite(bytes, size);
    terminal.Write(bytes, size);
}
