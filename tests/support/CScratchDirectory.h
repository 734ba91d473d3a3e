#pragma once

#include <string>

// A private directory under the system's temporary one, for what a test writes; removed, with
// all it holds, with the object.
class CScratchDirectory {
public:
    // The directory's name begins with "paddle-" and the purpose; throws if it cannot be made.
    explicit CScratchDirectory(const std::string& purpose);
    ~CScratchDirectory();
    CScratchDirectory(const CScratchDirectory&) = delete;
    CScratchDirectory& operator=(const CScratchDirectory&) = delete;

    const std::string& Path() const { return path; }

private:
    std::string path;
};
