// The client of the drivers' line protocols, against a driver the test plays itself at the
// other end of a socket: answers read a line at a time however they arrive, errors and a
// driver that has gone thrown, never a signal that ends the test.
#include "CLineClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using CClock = CLineClient::CClock;

class LineClientTest : public testing::Test {
protected:
    LineClientTest()
    {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            throw std::runtime_error("no socket");
        client = std::make_unique<CLineClient>("the driver", ends[0], ends[0]);
        driver = ends[1];
    }
    ~LineClientTest() override
    {
        if (driver >= 0)
            close(driver);
    }

    void Answer(const std::string& bytes) const
    {
        ASSERT_EQ(write(driver, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // What the client has sent so far; up to its end, where it has ended its requests.
    std::string Received() const
    {
        std::string bytes;
        char chunk[256];
        pollfd ready{driver, POLLIN, 0};
        for (ssize_t count = 1; count > 0 && poll(&ready, 1, 0) > 0;) {
            count = read(driver, chunk, sizeof chunk);
            bytes.append(chunk, static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
        }
        return bytes;
    }
    static CClock::time_point Soon() { return CClock::now() + 10s; }

    std::unique_ptr<CLineClient> client;
    int driver = -1;
};

TEST_F(LineClientTest, ReadsTheAnswerALineAtATimeHoweverItArrives)
{
    Answer("first\nsec");
    EXPECT_EQ(client->Request("ask", Soon()), "first");
    EXPECT_EQ(Received(), "ask\n");
    Answer("ond\nthird\n");
    EXPECT_EQ(client->ReadLine(Soon()), "second");
    EXPECT_EQ(client->ReadAnswer("ask", Soon()), "third");
}

TEST_F(LineClientTest, AnAnswerThatReportsAnErrorThrowsWithTheRequest)
{
    Answer("error no such command\n");
    try {
        client->Request("frobnicate now", Soon());
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("\"frobnicate now\": error no such command"), std::string::npos) << error.what();
    }
}

TEST_F(LineClientTest, NoLineByTheDeadlineThrows)
{
    Answer("a line without its end");
    EXPECT_THROW(client->ReadLine(CClock::now()), std::runtime_error);
    EXPECT_THROW(client->ReadLine(CClock::now() + 20ms), std::runtime_error);
}

// Sending to a driver that has gone would raise SIGPIPE, which ends a process by default.
TEST_F(LineClientTest, ADriverThatHasGoneThrowsInsteadOfEndingTheTest)
{
    Answer("half a line");
    close(driver);
    driver = -1;
    EXPECT_THROW(client->ReadLine(Soon()), std::runtime_error);
    EXPECT_THROW(client->Send("anyone there?"), std::runtime_error);
}

TEST_F(LineClientTest, EndingTheRequestsEndsTheDriversInput)
{
    client->Send("last");
    client->EndRequests();
    EXPECT_EQ(Received(), "last\n");
    char byte = 0;
    EXPECT_EQ(read(driver, &byte, 1), 0) << "the driver's input goes on";
}

// Answers may come on a pipe of their own (a program's standard output) while the requests go
// over the socket.
TEST(LineClientPipeTest, ReadsAnswersFromAPipeOfTheirOwn)
{
    int requests[2];
    int answers[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, requests), 0);
    ASSERT_EQ(pipe2(answers, O_CLOEXEC), 0);
    CLineClient client("the driver", answers[0], requests[0]);
    ASSERT_EQ(write(answers[1], "ok\n", 3), 3);
    EXPECT_EQ(client.Request("ask", CClock::now() + 10s), "ok");
    char request[8] = {};
    EXPECT_EQ(read(requests[1], request, sizeof request), 4);
    EXPECT_STREQ(request, "ask\n");
    close(answers[1]);
    EXPECT_THROW(client.ReadLine(CClock::now() + 10s), std::runtime_error) << "the end of the answers not seen";
    close(requests[1]);
}

}  // namespace
