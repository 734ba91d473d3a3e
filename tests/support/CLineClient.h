#pragma once

#include <chrono>
#include <string>

// The test's side of a line protocol with a program it drives (the Windows console driver, the
// web page's driver in node): each request one line, each answer one or more lines, and a line
// that begins with "error" the program's report of a failure. Requests go over a socket, so
// that a program that has gone fails the request instead of ending the test by SIGPIPE; answers
// come from the same socket or from a pipe of their own.
class CLineClient {
public:
    using CClock = std::chrono::steady_clock;

    // Takes over both descriptors (which may be one): requests are sent on the socket `output`,
    // answers read from `input`. `program` names the program in the errors it throws.
    CLineClient(std::string program, int input, int output);
    ~CLineClient();
    CLineClient(const CLineClient&) = delete;
    CLineClient& operator=(const CLineClient&) = delete;

    // Sends a line; throws where the program has gone.
    void Send(const std::string& line);
    // The next line; throws where none comes by the deadline or the program has closed its end.
    std::string ReadLine(CClock::time_point deadline);
    // The next line of the answer to `request`; throws where it reports an error.
    std::string ReadAnswer(const std::string& request, CClock::time_point deadline);
    // Sends the request and reads the first line of its answer.
    std::string Request(const std::string& line, CClock::time_point deadline);
    // No more requests: the program reads the end of its input.
    void EndRequests();

private:
    std::string program;
    int input;
    int output;
    std::string received;  // what has come that is not a whole line yet
};
