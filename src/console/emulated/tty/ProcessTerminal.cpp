#include "CTtyTerminal.h"

// The process's terminal: the controlling terminal, or the one standard input and output are on.
CTerminalIo& ProcessTerminal()
{
    static CTtyTerminal* const tty = new CTtyTerminal;
    return *tty;
}
