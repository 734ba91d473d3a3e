#include "RequireTools.h"

#include "Shell.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// Skips the test, or fails it in CI, for what is missing; true where nothing is.
bool Require(const std::string& missing)
{
    if (missing.empty())
        return true;
    const char* ci = std::getenv("CI");
    // FAIL and GTEST_SKIP return from the function they are written in.
    [&] {
        if (ci != nullptr && std::strcmp(ci, "true") == 0)
            FAIL() << missing;
        GTEST_SKIP() << missing;
    }();
    return false;
}

std::string Missing(const std::vector<std::string>& things, const char* what, bool (*there)(const std::string&))
{
    std::string missing;
    for (const std::string& thing : things)
        if (!there(thing))
            missing += (missing.empty() ? what : ", ") + thing;
    return missing;
}

}  // namespace

bool RequireTools(const std::vector<std::string>& programs)
{
    return Require(Missing(programs, "not installed: ", [](const std::string& program) {
        return !RunCommand("command -v " + ShellQuote(program)).empty();
    }));
}

bool RequireFiles(const std::vector<std::string>& paths, const std::string& howToMake)
{
    const std::string missing =
        Missing(paths, "not built: ", [](const std::string& path) { return access(path.c_str(), F_OK) == 0; });
    return Require(missing.empty() ? missing : missing + " (" + howToMake + ")");
}
