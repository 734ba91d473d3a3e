#include "CGnuScreen.h"

#include "Shell.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <sys/stat.h>

namespace {

constexpr auto startTimeout = std::chrono::seconds(10);

// tmux's names for the X keys and modifiers the tests press.
std::string TmuxKey(const std::string& key)
{
    static const std::map<std::string, std::string> modifiers{{"shift", "S-"}, {"ctrl", "C-"}, {"alt", "M-"}};
    static const std::map<std::string, std::string> names{{"space", "Space"},     {"Return", "Enter"}, {"BackSpace", "BSpace"},
                                                          {"semicolon", "\\;"},   {"Prior", "PPage"},  {"Next", "NPage"},
                                                          {"KP_Enter", "KPEnter"}};
    std::string name = key;
    std::string prefix;
    for (std::size_t plus; (plus = name.find('+')) != std::string::npos; name.erase(0, plus + 1))
        prefix += modifiers.at(name.substr(0, plus));
    const auto named = names.find(name);
    return prefix + (named != names.end() ? named->second : name);
}

}  // namespace

CGnuScreen::CGnuScreen(const std::vector<std::string>& command) : tmux(CommandLine(command))
{
    if (!PollUntil([this] { return run.Started(); }, startTimeout)) {
        // No destructor runs for an object whose constructor throws: the session, which
        // outlives its terminal, is ended here.
        Control("quit");
        throw std::runtime_error("the command did not start in screen");
    }
}

CGnuScreen::~CGnuScreen()
{
    Control("quit");
    run.EndCommand();
}

// Runs before tmux starts (the member order makes `run` come first): a private socket
// directory and a configuration of its own keep sessions of parallel tests apart and the
// system's screenrc out; no start-up message waits for a key; a window whose command ended
// stays, so that its last screen can still be read.
std::string CGnuScreen::CommandLine(const std::vector<std::string>& command) const
{
    const std::string sockets = run.Directory() + "/sockets";
    if (mkdir(sockets.c_str(), 0700) != 0)
        throw std::runtime_error("cannot make screen's socket directory");
    std::ofstream(run.Directory() + "/screenrc") << "startup_message off\nzombie kr\n";
    return std::string("env SCREENDIR=") + ShellQuote(sockets) + " SYSSCREENRC=/dev/null LC_ALL=C.UTF-8 screen -U -c " +
           ShellQuote(run.Directory() + "/screenrc") + " -S paddle " + ShellCommand(run.Wrapped(command));
}

std::string CGnuScreen::Control(const std::string& screenCommand) const
{
    return RunCommand(std::string("SCREENDIR=") + ShellQuote(run.Directory() + "/sockets") + " screen -S paddle -X " +
                      screenCommand + " 2>/dev/null");
}

void CGnuScreen::Key(const std::string& key)
{
    tmux.SendKeys({TmuxKey(key)});
}

CVtScreen CGnuScreen::Screen()
{
    return tmux.Screen();
}

CVtScreen CGnuScreen::Hardcopy()
{
    const std::string file = run.Directory() + "/hardcopy";
    Control("hardcopy " + ShellQuote(file));
    if (!PollUntil([&] { return std::filesystem::exists(file); }, std::chrono::seconds(5)))
        return CVtScreen(0, 0);
    // screen writes the file in place: read it once its last row is there.
    std::string text;
    PollUntil(
        [&] {
            text = run.Read("hardcopy");
            return std::count(text.begin(), text.end(), '\n') >= 24;
        },
        std::chrono::seconds(5));
    std::filesystem::remove(file);
    return CVtScreen::FromHardcopy(text, 80, 25);
}
