/*
 * Exchanges lines of text with another program: a request goes out whole, and an answer is read up
 * to its newline before a deadline. Bytes that arrive past that newline stay in `received` for the
 * next read. Failures are thrown with the program's name.
 */
#include "CLineClient.h"

#include <cerrno>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

CLineClient::CLineClient(std::string name, int answers, int requests) : program(std::move(name)), input(answers), output(requests)
{
}

CLineClient::~CLineClient()
{
    // One socket may serve both directions, and then it must be closed just once.
    close(input);
    if (output != input)
        close(output);
}

void CLineClient::Send(const std::string& line)
{
    const std::string request = line + "\n";
    for (std::size_t sent = 0; sent < request.size();) {
        // MSG_NOSIGNAL turns a vanished peer into an error instead of a SIGPIPE; `output` must be
        // a socket for this.
        const ssize_t count = send(output, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (count < 0 && errno != EINTR)
            throw std::runtime_error(program + " has gone");
        sent += count > 0 ? static_cast<std::size_t>(count) : 0;
    }
}

std::string CLineClient::ReadLine(CClock::time_point deadline)
{
    // A line already buffered is returned even after the deadline.
    while (received.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - CClock::now());
        pollfd wanted{input, POLLIN, 0};
        const int ready = left.count() > 0 ? poll(&wanted, 1, static_cast<int>(left.count())) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            throw std::runtime_error(program + " gave no answer in time");
        char bytes[65536];
        const ssize_t count = read(input, bytes, sizeof bytes);
        if (count == 0 || (count < 0 && errno != EINTR))
            throw std::runtime_error(program + " has ended");
        if (count > 0)
            received.append(bytes, static_cast<std::size_t>(count));
    }
    const std::size_t end = received.find('\n');
    std::string line = received.substr(0, end);
    // From "ok\nne", "ok" is returned and "ne" waits for its rest.
    received.erase(0, end + 1);
    return line;
}

std::string CLineClient::ReadAnswer(const std::string& request, CClock::time_point deadline)
{
    std::string line = ReadLine(deadline);
    if (line.rfind("error", 0) == 0)
        throw std::runtime_error(program + " failed at \"" + request + "\": " + line);
    return line;
}

std::string CLineClient::Request(const std::string& line, CClock::time_point deadline)
{
    Send(line);
    return ReadAnswer(line, deadline);
}

void CLineClient::EndRequests()
{
    // Only sending ends: answers can still be read, even over a shared socket.
    shutdown(output, SHUT_WR);
}
