#include "CBrowserPage.h"

#include <fcntl.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Chromium's start and the page's load.
constexpr std::chrono::seconds openTimeout{60};
// The browser's end and the driver's.
constexpr std::chrono::seconds endTimeout{10};

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    return parts;
}

std::string FromHex(const std::string& hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

}  // namespace

CBrowserPage::CBrowserPage(const std::string& driver, const std::string& folder)
{
    int requests[2];
    int answers[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, requests) != 0)
        throw std::runtime_error("no socket");
    if (pipe2(answers, O_CLOEXEC) != 0) {
        close(requests[0]);
        close(requests[1]);
        throw std::runtime_error("no pipe");
    }
    pageDriver = std::make_unique<CLineClient>("the page's driver", answers[0], requests[0]);
    CChildProcess::COptions options;
    options.descriptors = {requests[1], answers[1], STDERR_FILENO};
    node = std::make_unique<CChildProcess>(std::vector<std::string>{"node", driver, folder}, options);
    close(requests[1]);
    close(answers[1]);
    const std::string first = pageDriver->ReadLine(CLineClient::CClock::now() + openTimeout);
    if (first != "ready")
        throw std::runtime_error("the page did not open: " + first);
}

// The driver closes the browser at the end of its input, and then ends.
CBrowserPage::~CBrowserPage()
{
    pageDriver->EndRequests();
    node->End(0, endTimeout);
}

void CBrowserPage::Press(const std::string& key) { Request("press " + key); }

void CBrowserPage::Click(const std::string& id) { Request("click " + id); }

std::string CBrowserPage::Cells()
{
    std::string cells;
    for (const std::string& row : Request("cells"))
        cells += row + "\n";
    return cells;
}

std::pair<int, int> CBrowserPage::Cursor()
{
    const std::vector<std::string> position = Split(Request("cursor").at(0), ' ');
    return {std::stoi(position.at(0)), std::stoi(position.at(1))};
}

bool CBrowserPage::OffersToPlayAgain() { return Request("offer").at(0) == "shown"; }

std::vector<std::string> CBrowserPage::Writes()
{
    std::vector<std::string> writes;
    for (const std::string& hex : Request("writes"))
        writes.push_back(FromHex(hex));
    return writes;
}

std::vector<std::string> CBrowserPage::KeysKeptFromTheBrowser() { return Request("kept"); }

std::vector<std::string> CBrowserPage::Errors() { return Request("errors"); }

std::vector<std::string> CBrowserPage::Request(const std::string& command, std::chrono::seconds timeout)
{
    const auto deadline = CLineClient::CClock::now() + timeout;
    std::vector<std::string> lines;
    for (std::string answer = pageDriver->Request(command, deadline); answer != "ok"; answer = pageDriver->ReadAnswer(command, deadline))
        lines.push_back(answer);
    return lines;
}
