/*
 * Runs a game by constructing and destroying a CGame between starting and stopping the console,
 * which is also stopped when the script ends.
 */
#include "GameRun.h"

#include "console/emulated/CConsoleHost.h"
#include "game/CGame.h"

#include <cstdlib>

bool PlayGame(CVirtualTerminal& terminal)
{
    setenv("LC_ALL", "C.UTF-8", 1);
    terminal.CompareWith(CConsoleHost::Start(terminal).Screen());
    bool ended = true;
    try {
        delete new CGame;
    } catch (const CVirtualTerminal::CScriptEnded&) {
        ended = false;
    }
    CConsoleHost::Stop();
    return ended;
}
