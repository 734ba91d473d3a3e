// paddle_wine_tests PATH/TO/paddle.exe, as run-wine.sh runs it once it has made Wine's prefix.
// At the end it lists every limit of Wine that the tests met.

#include "WineKeys.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>

std::string paddleExe;

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::cerr << "usage: paddle_wine_tests [GTEST OPTION...] PATH/TO/paddle.exe\n";
        return 2;
    }
    paddleExe = argv[1];
    // Unless told otherwise, Wine writes its notes (that wine32 is missing, that it could not
    // create a window) into the consoles the tests read and into their output.
    setenv("WINEDEBUG", "-all", 0);
    const int result = RUN_ALL_TESTS();
    if (!WineLimits().empty()) {
        std::cout << "What Wine did not show as Windows would:\n";
        for (const CWineLimit& limit : WineLimits()) {
            std::cout << "  " << limit.limit << "\n    in:";
            for (const std::string& where : limit.where)
                std::cout << (&where == &limit.where.front() ? " " : "; ") << where;
            std::cout << "\n";
        }
    }
    return result;
}
