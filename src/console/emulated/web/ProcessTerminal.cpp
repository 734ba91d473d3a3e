#include "CBrowserTerminal.h"

// The process's terminal is the page's.
CTerminalIo& ProcessTerminal()
{
    static CBrowserTerminal* const terminal = new CBrowserTerminal;
    return *terminal;
}
