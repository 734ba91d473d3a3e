#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

// Writes that never wait: what the terminal does not take now is held back, written as it takes
// it, and finished (drained) on the way out within a deadline. The bytes go through a device
// handed in, the terminal's descriptor in the game and a scripted one in tests, so that a
// terminal that takes part of a write, asks for it again later (EAGAIN), is interrupted (EINTR)
// or has gone is tested without one.
class CHeldBackWriter {
public:
    // Where the bytes go, and the clock of the deadlines. Each call is async-signal-safe where
    // the device's own calls are: Finish and Drain run in signal handlers.
    class CDevice {
    public:
        // As write(2): the count of bytes taken, or -1 with errno set.
        virtual ssize_t Write(const char* bytes, std::size_t size) = 0;
        // Milliseconds from an arbitrary start, never going back.
        virtual long long Now() = 0;
        // Waits that long before the bytes are tried again.
        virtual void Pause(int milliseconds) = 0;

    protected:
        ~CDevice() = default;
    };

    // How often held-back output is tried again: a pseudo-terminal tells that it takes output
    // again only once its reader has taken nearly all it holds, so a wait for it would stall for
    // long.
    static constexpr int retryMs = 10;

    explicit CHeldBackWriter(CDevice& output) : device(output) {}
    CHeldBackWriter(const CHeldBackWriter&) = delete;
    CHeldBackWriter& operator=(const CHeldBackWriter&) = delete;

    // Writes what the device takes now, behind what is held back already, and holds the rest
    // back. It allocates: never in a signal handler, and with the handlers that finish the
    // output held off.
    void Write(const char* bytes, std::size_t size);
    // With nothing held back: writes what the device takes now of the bytes, holding nothing
    // back, and returns how many it took (all of them where the device has gone). It changes
    // nothing that Finish reads, so it needs no handler held off.
    std::size_t WriteAtOnce(const char* bytes, std::size_t size);
    // Whether the device refused the last bytes written (an error other than EAGAIN and EINTR),
    // which were dropped.
    bool Refused() const { return refused; }
    // Writes what the device takes now of the output held back.
    void WriteHeldBack() { WriteNow(pending, pendingSize); }
    // The bytes held back.
    std::size_t HeldBack() const { return pendingSize; }
    // Safe in a signal handler: writes the output held back as the device takes it, until all is
    // written, the device has gone, or `deadline` (on the device's clock) has passed.
    void Finish(long long deadline) { DrainFrom(pending, pendingSize, deadline); }
    // Safe in a signal handler: the same for bytes of the caller's, which are not held back.
    void Drain(const char* bytes, std::size_t size, long long deadline) { DrainFrom(bytes, size, deadline); }

private:
    bool WriteNow(const char*& bytes, std::size_t& size);
    void DrainFrom(const char*& bytes, std::size_t& size, long long deadline);

    CDevice& device;
    std::string heldBack;           // output the terminal has not taken yet
    const char* pending = nullptr;  // what of it is left, which a handler may finish
    std::size_t pendingSize = 0;
    bool refused = false;
};

// The device of a terminal open on a descriptor, which the caller keeps open and non-blocking.
class CDescriptorDevice final : public CHeldBackWriter::CDevice {
public:
    explicit CDescriptorDevice(int descriptor) : fd(descriptor) {}

    ssize_t Write(const char* bytes, std::size_t size) override;
    long long Now() override;
    void Pause(int milliseconds) override;

private:
    int fd;
};
