#include "game/CGame.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr char usage[] = "Usage: paddle [-h | --help | -V | --version]\n"
                         "A ball-and-paddle game for the text console, you against the computer.\n"
                         "\n"
                         "Keys:\n"
                         "  Up, Down (or H, P)  move your pad three rows\n"
                         "  Tab                 switch the cheat mode on and off\n"
                         "  F1 (or ;)           show the help box\n"
                         "  Esc                 end the game\n"
                         "\n"
                         "More in its manual page: man paddle\n";

// The arguments answered without playing, each in a short and a long form, with what goes to
// standard output.
struct CAnswer {
    const char* shortArgument;
    const char* longArgument;
    const char* text;
};
constexpr CAnswer answers[] = {
    {"-h", "--help", usage},
    {"-V", "--version", "paddle " PADDLE_VERSION "\n"},
};

bool Names(const CAnswer& answer, const char* argument)
{
    return std::strcmp(argument, answer.shortArgument) == 0 || std::strcmp(argument, answer.longArgument) == 0;
}

// Writes the answer and gives the exit status: 1, with a message on standard error, where
// standard output does not take all of it (a full device, a closed descriptor), as the
// standard tools do.
int Answer(const char* text)
{
    if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0)
        return 0;
    std::fprintf(stderr, "paddle: write error: %s\n", std::strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char* argv[])
{
    // Answered before anything opens the terminal: no console exists yet. Every other argument
    // is ignored.
    for (int i = 1; i < argc; ++i)
        for (const CAnswer& answer : answers)
            if (Names(answer, argv[i]))
                return Answer(answer.text);
    // The whole game runs inside the construction. The game object is made on the heap and lives
    // until the process ends; it is never destroyed, since nothing is left to do with it once its
    // construction returns (the console hands the terminal back at exit, after main). The pointer
    // keeps it reachable to the end, so that a leak checker takes it for what it is.
    [[maybe_unused]] static CGame* const game = new CGame;
    return 0;
}
