/*
 * Makes the directory under a name that mkdtemp completes in place, and removes the whole tree
 * when the object ends.
 */
#include "CScratchDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

CScratchDirectory::CScratchDirectory(const std::string& purpose)
{
    std::string pattern = (std::filesystem::temp_directory_path() / ("paddle-" + purpose + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a directory for " + purpose);
    path = pattern;
}

CScratchDirectory::~CScratchDirectory()
{
    // Given an error code, remove_all reports a failed removal there instead of throwing out of
    // the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}
