#pragma once

#include "CVirtualTerminal.h"

// Plays the real game on a virtual terminal in a UTF-8 locale until it ends by itself (true)
// or the script ends it (false).
bool PlayGame(CVirtualTerminal& terminal);

// Virtual time at which frame n (from 1) of a game starts, when the introduction box was
// closed at time 0 and no other box opened.
constexpr long long FrameStart(int frame)
{
    return 50LL * (frame - 1);
}
