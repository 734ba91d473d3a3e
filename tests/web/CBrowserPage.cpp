#include "CBrowserPage.h"

#include "Shell.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The browser's start (Firefox takes seconds) and the page's load.
constexpr std::chrono::seconds openTimeout{60};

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
    int input[2];
    int output[2];
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    std::vector<std::string> arguments = {"node", driver, folder, "--browser", options.browser, "--view", options.view};
    if (options.asFile)
        arguments.push_back("--file");
    std::vector<char*> argv = ArgumentVector(arguments);
    const int spawned = posix_spawnp(&pid, "node", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    close(output[1]);
    toDriver = input[1];
    fromDriver = output[0];
    if (spawned != 0)
        throw std::runtime_error("node did not start");
    const std::string first = ReadLine(std::chrono::steady_clock::now() + openTimeout);
    if (first != "ready")
        throw std::runtime_error("the page did not open: " + first);
}

CBrowserPage::~CBrowserPage()
{
    close(toDriver);  // the driver closes the browser at the end of its input
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        usleep(20000);
    }
    close(fromDriver);
}

void CBrowserPage::Press(const std::string& key) { Request("press " + key); }

void CBrowserPage::Click(const std::string& id) { Request("click " + id); }

void CBrowserPage::Tap(const std::string& selector) { Request("tap " + selector); }

void CBrowserPage::Swipe(int distance) { Request("swipe " + std::to_string(distance)); }

void CBrowserPage::SetView(const std::string& view) { Request("view " + view); }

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

bool CBrowserPage::OffersToPlayAgain() { return Shows("#ended"); }

bool CBrowserPage::Shows(const std::string& selector) { return Request("shown " + selector).at(0) == "shown"; }

std::vector<CBrowserPage::CBox> CBrowserPage::Boxes(const std::string& selector)
{
    std::vector<CBox> boxes;
    for (const std::string& line : Request("box " + selector)) {
        const std::vector<double> numbers = Numbers(line);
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
    request << "colours " << box.left << " " << box.top << " " << box.width << " " << box.height;
    std::map<std::uint32_t, int> colours;
    for (const std::string& line : Request(request.str())) {
        const std::vector<std::string> words = Split(line, ' ');
        colours[static_cast<std::uint32_t>(std::stoul(words.at(0), nullptr, 16))] = std::stoi(words.at(1));
    }
    return colours;
}

std::string CBrowserPage::Text(const std::string& selector) { return Request("text " + selector).at(0); }

std::optional<std::string> CBrowserPage::Attribute(const std::string& selector, const std::string& name)
{
    const std::string answer = Request("attribute " + selector + " " + name).at(0);
    if (answer == "absent")
        return std::nullopt;
    return answer.substr(1);
}

std::vector<std::string> CBrowserPage::Writes()
{
    std::vector<std::string> writes;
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

std::vector<std::string> CBrowserPage::KeysKeptFromTheBrowser() { return Request("kept"); }

std::vector<std::string> CBrowserPage::Errors() { return Request("errors"); }

std::vector<std::string> CBrowserPage::Request(const std::string& command, std::chrono::seconds timeout)
{
    const std::string line = command + "\n";
    for (std::size_t written = 0; written < line.size();) {
        const ssize_t count = write(toDriver, line.data() + written, line.size() - written);
        if (count < 0 && errno != EINTR)
            throw std::runtime_error("the driver has gone");
        written += count > 0 ? static_cast<std::size_t>(count) : 0;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<std::string> lines;
    for (std::string answer = ReadLine(deadline); answer != "ok"; answer = ReadLine(deadline)) {
        if (answer.rfind("error", 0) == 0)
            throw std::runtime_error(command + ": " + answer);
        lines.push_back(answer);
    }
    return lines;
}

std::string CBrowserPage::ReadLine(std::chrono::steady_clock::time_point deadline)
{
    while (received.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{fromDriver, POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) == 0)
            throw std::runtime_error("the driver gave no answer in time");
        char bytes[65536];
        const ssize_t count = read(fromDriver, bytes, sizeof bytes);
        if (count == 0)
            throw std::runtime_error("the driver has ended");
        if (count > 0)
            received.append(bytes, static_cast<std::size_t>(count));
    }
    const std::size_t end = received.find('\n');
    std::string line = received.substr(0, end);
    received.erase(0, end + 1);
    return line;
}
