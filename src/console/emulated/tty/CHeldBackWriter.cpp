#include "CHeldBackWriter.h"

#include <cerrno>
#include <ctime>
#include <poll.h>
#include <unistd.h>

// What is held back is joined with the new bytes, so that they go out behind it; `pending`
// follows what is left, so that a handler that hands the terminal back finishes it first.
void CHeldBackWriter::Write(const char* bytes, std::size_t size)
{
    if (pendingSize > 0) {
        std::string joined(pending, pendingSize);
        joined.append(bytes, size);
        heldBack.swap(joined);
        pending = heldBack.data();
        pendingSize = heldBack.size();
        WriteNow(pending, pendingSize);
        return;
    }
    WriteNow(bytes, size);
    if (size > 0) {
        heldBack.assign(bytes, size);
        pending = heldBack.data();
        pendingSize = size;
    }
}

std::size_t CHeldBackWriter::WriteAtOnce(const char* bytes, std::size_t size)
{
    const char* rest = bytes;
    std::size_t left = size;
    WriteNow(rest, left);
    return size - left;
}

// Writes what the device takes now; `bytes` and `size` follow what is written, so that whoever
// takes the job over goes on from there. Returns false while bytes are left that the device
// does not take yet; a device that has gone takes nothing more, and its bytes are dropped.
bool CHeldBackWriter::WriteNow(const char*& bytes, std::size_t& size)
{
    refused = false;
    while (size > 0) {
        const ssize_t written = device.Write(bytes, size);
        if (written > 0) {
            bytes += written;
            size -= static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EAGAIN) {
            return false;
        } else if (written == 0 || errno != EINTR) {
            refused = written < 0;
            size = 0;
        }
    }
    return true;
}

void CHeldBackWriter::DrainFrom(const char*& bytes, std::size_t& size, long long deadline)
{
    while (!WriteNow(bytes, size) && device.Now() < deadline)
        device.Pause(retryMs);
}

ssize_t CDescriptorDevice::Write(const char* bytes, std::size_t size)
{
    return write(fd, bytes, size);
}

long long CDescriptorDevice::Now()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void CDescriptorDevice::Pause(int milliseconds)
{
    poll(nullptr, 0, milliseconds);
}
