#include "RequireTools.h"

#include "Shell.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

bool RequireTools(const std::vector<std::string>& programs)
{
    std::string missing;
    for (const std::string& program : programs)
        if (std::system(("command -v " + ShellQuote(program) + " >/dev/null 2>&1").c_str()) != 0)
            missing += (missing.empty() ? "" : ", ") + program;
    if (missing.empty())
        return true;
    const char* ci = std::getenv("CI");
    // FAIL and GTEST_SKIP return from the function they are written in.
    [&] {
        if (ci != nullptr && std::strcmp(ci, "true") == 0)
            FAIL() << "not installed: " << missing;
        GTEST_SKIP() << "not installed: " << missing;
    }();
    return false;
}
