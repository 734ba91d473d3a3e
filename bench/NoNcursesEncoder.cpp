#include "CFrameEncoder.h"

// Built without ncurses: there is no ncurses column.
std::unique_ptr<CFrameEncoder> MakeNcursesEncoder(int)
{
    return nullptr;
}

std::string NcursesVersion()
{
    return {};
}
