/*
 * Drives a page in a browser through a child process: node runs the driver script, which takes one
 * command a line and answers in lines. Each public method builds one command and passes it to
 * Request, which gathers the lines up to "ok"; the methods that ask something then parse those
 * lines. The constructor lets no command out before the driver has said "ready". Commands are
 * words joined by single spaces, with no quoting.
 */
#include "CBrowserPage.h"

#include <fcntl.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The browser's start (Firefox takes seconds, and a start that fails is tried again) and the
// page's load.
constexpr std::chrono::seconds openTimeout{60};
// The browser's end and the driver's.
constexpr std::chrono::seconds endTimeout{10};

// Empty parts are kept, so "a,,b" gives three parts and an empty text gives one empty part: the
// result is never empty.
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
    // Two digits make a byte, so "1b5b" gives two; an odd digit at the end is dropped.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// An empty line or a doubled space throws, as Split then yields an empty word, which std::stod
// refuses.
std::vector<double> Numbers(const std::string& line)
{
    std::vector<double> numbers;
    for (const std::string& word : Split(line, ' '))
        numbers.push_back(std::stod(word));
    return numbers;
}

}  // namespace

CBrowserPage::CBrowserPage(const std::string& driver, const std::string& folder, const COptions& options)
{
    int requests[2];
    int answers[2];
    // Close-on-exec keeps the parent's ends out of the child: a driver holding the other end of
    // its own input would never see that input end.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, requests) != 0)
        throw std::runtime_error("no socket");
    if (pipe2(answers, O_CLOEXEC) != 0) {
        close(requests[0]);
        close(requests[1]);
        throw std::runtime_error("no pipe");
    }
    pageDriver = std::make_unique<CLineClient>("the page's driver", answers[0], requests[0]);
    CChildProcess::COptions child;
    child.descriptors = {requests[1], answers[1], STDERR_FILENO};
    std::vector<std::string> arguments = {"node", driver, folder, "--browser", options.browser, "--view", options.view};
    if (options.asFile)
        arguments.push_back("--file");
    node = std::make_unique<CChildProcess>(arguments, child);
    // Closed only once the child has its copies. If the parent kept the pipe's write end, a driver
    // that died would not show as end of file on answers[0].
    close(requests[1]);
    close(answers[1]);
    // If this throws, the destructor below does not run, only those of the members made so far.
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

void CBrowserPage::Press(const std::string& key)
{
    Request("press " + key);
}

void CBrowserPage::Hold(const std::string& key, std::chrono::milliseconds period, std::chrono::milliseconds duration)
{
    Request("hold " + key + " " + std::to_string(period.count()) + " " + std::to_string(duration.count()));
}

void CBrowserPage::Paste(int count)
{
    Request("paste " + std::to_string(count));
}

void CBrowserPage::Click(const std::string& id)
{
    Request("click " + id);
}

void CBrowserPage::Tap(const std::string& selector)
{
    Request("tap " + selector);
}

void CBrowserPage::Swipe(int distance)
{
    Request("swipe " + std::to_string(distance));
}

void CBrowserPage::SetView(const std::string& view)
{
    Request("view " + view);
}

std::string CBrowserPage::Cells()
{
    std::string cells;
    for (const std::string& row : Request("cells"))
        cells += row + "\n";
    return cells;
}

std::pair<int, int> CBrowserPage::Cursor()
{
    // An answer "12 5" gives {12, 5}; a missing line or number throws from at().
    const std::vector<std::string> position = Split(Request("cursor").at(0), ' ');
    return {std::stoi(position.at(0)), std::stoi(position.at(1))};
}

bool CBrowserPage::OffersToPlayAgain()
{
    return Shows("#ended");
}

bool CBrowserPage::Shows(const std::string& selector)
{
    return Request("shown " + selector).at(0) == "shown";
}

bool CBrowserPage::HasFocus(const std::string& selector)
{
    return Request("focused " + selector).at(0) == "focused";
}

std::vector<CBrowserPage::CBox> CBrowserPage::Boxes(const std::string& selector)
{
    std::vector<CBox> boxes;
    for (const std::string& line : Request("box " + selector)) {
        const std::vector<double> numbers = Numbers(line);
        // The numbers fill the box in the order its fields are declared. No line at all gives an
        // empty list.
        boxes.push_back({numbers.at(0), numbers.at(1), numbers.at(2), numbers.at(3)});
    }
    return boxes;
}

CBrowserPage::CViewport CBrowserPage::Viewport()
{
    const std::vector<double> numbers = Numbers(Request("viewport").at(0));
    return {numbers.at(0), numbers.at(1), numbers.at(2), numbers.at(3), numbers.at(4)};
}

std::map<std::uint32_t, int> CBrowserPage::Colours(const CBox& box)
{
    std::ostringstream request;
    // The stream writes six significant digits by default, so 1234.567 goes out as 1234.57.
    request << "colours " << box.left << " " << box.top << " " << box.width << " " << box.height;
    std::map<std::uint32_t, int> colours;
    for (const std::string& line : Request(request.str())) {
        const std::vector<std::string> words = Split(line, ' ');
        // A line "ff8000 12" stores 12 under 0xff8000.
        colours[static_cast<std::uint32_t>(std::stoul(words.at(0), nullptr, 16))] = std::stoi(words.at(1));
    }
    return colours;
}

std::string CBrowserPage::Text(const std::string& selector)
{
    return Request("text " + selector).at(0);
}

std::optional<std::string> CBrowserPage::Attribute(const std::string& selector, const std::string& name)
{
    const std::string answer = Request("attribute " + selector + " " + name).at(0);
    if (answer == "absent")
        return std::nullopt;
    // A value that is present comes after one marking character, so an attribute whose text is
    // itself "absent" is not taken for a missing one, and an empty value stays an empty string.
    return answer.substr(1);
}

std::vector<std::string> CBrowserPage::Writes()
{
    std::vector<std::string> writes;
    // In hex, a write that holds line breaks still fits on one line of the answer.
    for (const std::string& hex : Request("writes"))
        writes.push_back(FromHex(hex));
    return writes;
}

std::vector<std::string> CBrowserPage::Inputs()
{
    std::vector<std::string> inputs;
    for (const std::string& hex : Request("inputs"))
        inputs.push_back(FromHex(hex));
    return inputs;
}

std::vector<std::string> CBrowserPage::KeysKeptFromTheBrowser()
{
    return Request("kept");
}

std::vector<std::string> CBrowserPage::Errors()
{
    return Request("errors");
}

std::vector<std::string> CBrowserPage::Request(const std::string& command, std::chrono::seconds timeout)
{
    // One deadline covers the whole answer, however many lines it has.
    const auto deadline = CLineClient::CClock::now() + timeout;
    std::vector<std::string> lines;
    // Reading on to "ok" leaves no line behind that the next command would take for its own
    // answer.
    for (std::string answer = pageDriver->Request(command, deadline); answer != "ok";
         answer = pageDriver->ReadAnswer(command, deadline))
        lines.push_back(answer);
    return lines;
}
