#include "CXDisplay.h"

#include "PollUntil.h"
#include "Shell.h"

#include <csignal>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace {

constexpr auto startTimeout = std::chrono::seconds(10);
// How long a program that is asked to end may take before it is killed.
constexpr auto stopGrace = std::chrono::seconds(2);

std::string ReadLog(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

CXDisplay::CXDisplay(const std::string& directory)
{
    int ready[2];
    if (pipe(ready) != 0)
        throw std::runtime_error("no pipe");
    // The server picks a free display itself and writes its number once it accepts clients.
    // -noreset: otherwise it resets whenever its last client leaves, and a client connecting
    // during the reset is refused.
    CChildProcess::COptions options;
    options.descriptors = {ready[1]};
    options.directory = directory;
    const std::string log = directory + "/xvfb.log";
    server = CChildProcess::WithLog({"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"},
                                    log, options);
    close(ready[1]);
    std::string number;
    pollfd input{ready[0], POLLIN, 0};
    char byte;
    while (number.find('\n') == std::string::npos && poll(&input, 1, 10000) > 0 && read(ready[0], &byte, 1) == 1)
        number += byte;
    close(ready[0]);
    if (number.find('\n') == std::string::npos)
        throw std::runtime_error("Xvfb did not start: " + ReadLog(log));
    number.pop_back();
    display = ":" + number;
    if (!PollUntil([this] { return !Xdotool("getdisplaygeometry").empty(); }, startTimeout))
        throw std::runtime_error("Xvfb accepts no client");
}

CXDisplay::~CXDisplay()
{
    server->End(SIGTERM, stopGrace);
}

std::unique_ptr<CChildProcess> CXDisplay::StartWindow(const std::vector<std::string>& command, const std::string& log,
                                                      CChildProcess::COptions options)
{
    options.environment.push_back("DISPLAY=" + display);
    // A client that connects while the server is still busy with an earlier one may die before
    // its window appears; a new one then gets in.
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto program = CChildProcess::WithLog(command, log, options);
        const std::string search = "search --onlyvisible --pid " + std::to_string(program->Pid());
        PollUntil(
            [&] {
                window = Xdotool(search);
                window = window.substr(0, window.find('\n'));
                return !window.empty() || program->Wait(std::chrono::milliseconds(0)).has_value();
            },
            startTimeout);
        if (!window.empty()) {
            Xdotool("windowfocus --sync " + window);
            return program;
        }
    }
    throw std::runtime_error(command.front() + " showed no window: " + ReadLog(log));
}

std::string CXDisplay::Xdotool(const std::string& arguments) const
{
    return RunCommand("DISPLAY=" + display + " xdotool " + arguments + " 2>/dev/null");
}

void CXDisplay::Key(const std::string& key) const
{
    Xdotool("key " + ShellQuote(key));
}

CPicture CXDisplay::Screenshot() const
{
    return CPicture::FromPpm(
        RunCommand("DISPLAY=" + display + " import -silent -window " + window + " -depth 8 ppm:- 2>/dev/null"));
}
