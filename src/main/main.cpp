#include "game/CGame.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr char usage[] =
    "Usage: paddle [--help | --version]\n"
    "A ball-and-paddle game for the text console, you against the computer.\n"
    "\n"
    "Keys:\n"
    "  Up, Down (or H, P)  move your pad three rows\n"
    "  Tab                 switch the cheat mode on and off\n"
    "  F1 (or ;)           show the help box\n"
    "  Esc                 end the game\n"
    "\n"
    "More in its manual page: man paddle\n";

// The arguments answered without playing, with what goes to standard output.
struct CAnswer {
    const char* argument;
    const char* text;
};
constexpr CAnswer answers[] = {
    {"--help", usage},
    {"--version", "paddle " PADDLE_VERSION "\n"},
};

}  // namespace

int main(int argc, char* argv[])
{
    // Answered before anything opens the terminal: no console exists yet. Every other argument
    // is ignored.
    for (int i = 1; i < argc; ++i)
        for (const CAnswer& answer : answers)
            if (std::strcmp(argv[i], answer.argument) == 0) {
                std::fputs(answer.text, stdout);
                return 0;
            }
    // The whole game runs inside the construction; the object lives until the process ends.
    static CGame* const game = new CGame;
    (void)game;
    return 0;
}
