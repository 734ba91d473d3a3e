/*
 * Takes the first free slot by going through the slot files in order and trying a lock on each
 * without waiting, then pausing 50 ms before the next round. On return `descriptor` and `index`
 * belong to the slot held.
 */
#include "CSharedSlot.h"

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

CSharedSlot::CSharedSlot(const std::string& folder, unsigned count, std::chrono::milliseconds timeout)
{
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::runtime_error("cannot make " + folder);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        for (index = 0; index < count; ++index) {
            const std::string path = folder + "/slot-" + std::to_string(index);
            descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (descriptor < 0)
                throw std::runtime_error("cannot open " + path);
            if (flock(descriptor, LOCK_EX | LOCK_NB) == 0)
                return;
            close(descriptor);
        }
        // Checked only after a whole round, so each slot is tried at least once even with a
        // timeout of zero.
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("none of the " + std::to_string(count) + " slots of " + folder + " came free in " +
                                     std::to_string(timeout.count()) + " ms");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

CSharedSlot::~CSharedSlot()
{
    close(descriptor);
}
