#pragma once

#include <chrono>
#include <string>

// One of a number of slots that all the processes of the machine share, so that no more than
// that number of them run something heavy at once (a browser): the slots are the files slot-0,
// slot-1, ... of a folder, and a slot is held by an exclusive flock on its file from the
// construction, which waits until one is free, to the destruction. The kernel lets go of the lock
// with the descriptor, so the slot of a process that ends in any way, a signal's too, is free again.
class CSharedSlot {
public:
    // Throws if the folder cannot be made, or if no slot has come free within `timeout`.
    CSharedSlot(const std::string& folder, unsigned count, std::chrono::milliseconds timeout);
    ~CSharedSlot();
    CSharedSlot(const CSharedSlot&) = delete;
    CSharedSlot& operator=(const CSharedSlot&) = delete;

    // Which slot, from 0.
    unsigned Index() const { return index; }

private:
    int descriptor = -1;
    unsigned index = 0;
};
