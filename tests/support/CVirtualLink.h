#pragma once

#include "CVtScreen.h"

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

// A slow link between a program and its terminal, on virtual time: the bytes sent reach the
// screen at a set rate, one millisecond at a time, and a set delay after the rate lets them go
// (the way across a network). It holds any number of bytes on the way (a network, a relay that
// buffers, as ssh does), or at most a set number waiting for the rate (a serial line's queue: the
// program's writes stop being taken). The terminal at its end answers a cursor position request
// once the request has reached it, as a real terminal does.
class CVirtualLink {
public:
    // `holds`: 0 for no limit; `delayMs`: the time across, each way.
    CVirtualLink(int bytesPerSecond, std::size_t holds, long long delayMs = 0);

    long long DelayMs() const { return delayMs; }
    // How many bytes the link takes now.
    std::size_t Room() const;
    // A write of the program's, of `size` bytes, at `at`; they are sent as the link takes them.
    void Wrote(std::size_t size, long long at);
    // Bytes the link takes on; no more than Room().
    void Send(std::string_view bytes);
    // The millisecond that ends at `at`: brings what the rate allows to the screen. Returns how
    // many cursor position requests reached the terminal whole, each to be answered.
    int Step(long long at, CVtScreen& screen);
    bool Idle() const { return onTheWay.empty() && across.empty(); }

    // A write, when it was sent and when its last byte reached the screen (-1: not yet).
    struct CWrite {
        long long sentAt;
        long long shownAt;
        std::size_t size;
        std::size_t end;  // the count of bytes written up to its end
    };
    const std::vector<CWrite>& Writes() const { return writes; }
    // When the newest write that drew (more than a request alone) and whose every byte is on the
    // screen was sent: the screen shows the program's state of then. -1 before the first.
    long long ShownSentAt() const;

private:
    struct CPiece {
        long long reachesAt;
        std::string bytes;
    };

    int bytesPerSecond;
    std::size_t holds;
    long long delayMs;
    std::deque<char> onTheWay;  // waiting for the rate
    std::deque<CPiece> across;  // let go by the rate, on the way across
    std::size_t written = 0;
    std::size_t shown = 0;
    double allowance = 0;         // bytes the rate allows and that have not gone yet
    std::size_t shownWrites = 0;  // writes every byte of which is on the screen
    std::vector<CWrite> writes;
    std::string lastBytes;  // the end of what reached the screen: a request may be split
};
