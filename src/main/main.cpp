#include "game/CGame.h"

int main()
{
    // The whole game runs inside the construction; the object lives until the process ends.
    static CGame* const game = new CGame;
    (void)game;
    return 0;
}
