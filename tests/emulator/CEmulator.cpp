/*
 * Takes the test programs' paths from build macros and starts commands behind a shell that sets
 * application mode first.
 */
#include "CEmulator.h"

const char* const paddleBinary = PADDLE_BINARY;
const char* const keyProbeBinary = PADDLE_KEY_PROBE;

std::vector<std::string> InApplicationMode(const std::vector<std::string>& command)
{
    std::vector<std::string> wrapped{"sh", "-c", "printf '\\033[?1h\\033='; exec \"$@\"", "sh"};
    wrapped.insert(wrapped.end(), command.begin(), command.end());
    return wrapped;
}
