/*
 * Measures which key codes reach a console program under Wine and turns the result into sentences
 * and a list of limits. Delivery and CtrlCExitCode go through Probed, which runs Probe on the
 * first request for a console and read and answers later ones from its stored result. Probe
 * presses keys and compares successive readings of the screen, so each result rests on how many
 * codes were there before. Separately, NoteWineLimit gathers limits in one list for the whole
 * process, which WineLimits hands out for the closing summary.
 */
#include "WineKeys.h"

#include "PollUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace {

using namespace std::chrono_literals;

// Every code the probe has written on its console so far, in order. It writes each as a
// decimal number and a space, row after row of the buffer.
std::vector<int> CodesShown(CWineConsole& probe)
{
    const CVtScreen screen = probe.Screen();
    // Rows are joined with nothing between them, so a number broken at the edge stays whole: "22"
    // ending one row and "4 " starting the next read as 224.
    std::string text;
    for (int y = 0; y < screen.Rows(); ++y)
        text += screen.Row(y);
    std::vector<int> codes;
    for (std::size_t at = 0; at < text.size();) {
        // The cast matters because isdigit is undefined for a negative char.
        if (!std::isdigit(static_cast<unsigned char>(text[at]))) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
            ++end;
        codes.push_back(std::stoi(text.substr(at, end - at)));
        at = end;
    }
    return codes;
}

std::string Codes(const std::vector<int>& codes)
{
    std::string text;
    for (const int code : codes) {
        if (!text.empty())
            text += ' ';
        text += std::to_string(code);
    }
    return text.empty() ? "nothing" : text;
}

std::vector<CWineLimit>& Limits()
{
    static std::vector<CWineLimit> limits;
    return limits;
}

// What the probe found in one console and read.
struct CProbe {
    std::map<std::string, CDelivery> deliveries;
    std::optional<std::uint32_t> ctrlCExit;  // kbhit only: how Ctrl+C, pressed last, ended it
};

CProbe Probe(EConsole console, ERead read)
{
    CWineConsole probe(console, {PADDLE_KEY_PROBE, Name(read)});
    CProbe found;
    // Holds the latest reading of the whole screen, not just the new codes; each poll replaces it,
    // and the offsets below cut out one key's share.
    std::vector<int> codes;
    for (const CConsoleKey& key : ProbedKeys(read)) {
        const std::size_t before = codes.size();
        probe.Press(key);
        // Windows gives every code of a key at once; what has not come within a second counts
        // as not given alone.
        PollUntil([&] { return (codes = CodesShown(probe)).size() >= before + key.windowsCodes.size(); }, 1s);
        CDelivery& delivery = found.deliveries[key.name];
        // With before = 3 and five codes now shown, the last two are this key's; with three still
        // shown, alone is empty.
        delivery.alone.assign(codes.begin() + static_cast<long>(before), codes.end());
        const std::size_t alone = codes.size();
        probe.Press(keys::x);
        // The count must grow as well: after a key that gave nothing, the last code is still the
        // previous round's marker, which would end the wait too early.
        if (!PollUntil([&] { return (codes = CodesShown(probe)).size() > alone && codes.back() == keys::x.windowsCodes[0]; },
                       10s))
            throw std::runtime_error(std::string("the key probe read nothing after ") + key.name + " in the " + Name(console) +
                                     " console, " + Name(read) + ": " + Codes(codes));
        // The wait ensured at least one code past alone, the last being the marker's own, which is
        // dropped here.
        delivery.followed.assign(codes.begin() + static_cast<long>(alone), codes.end() - 1);
        if (delivery.alone == key.windowsCodes && delivery.followed.empty())
            delivery.how = CDelivery::asWindows;
        else if (delivery.alone.empty() && delivery.followed == key.windowsCodes)
            delivery.how = CDelivery::onceAKeyFollows;
        else if (delivery.alone.empty() && delivery.followed.empty())
            delivery.how = CDelivery::never;
        else
            delivery.how = CDelivery::otherwise;
    }
    if (read == ERead::kbhit) {
        probe.Press(keys::ctrlC);
        found.ctrlCExit = probe.ExitCode(5s);
    }
    return found;
}

const CProbe& Probed(EConsole console, ERead read)
{
    // A map does not move its entries on insertion, so references handed out earlier stay valid.
    // If Probe throws, nothing is stored and the next call probes again.
    static std::map<std::pair<EConsole, ERead>, CProbe> probed;
    auto found = probed.find({console, read});
    if (found == probed.end())
        found = probed.emplace(std::make_pair(console, read), Probe(console, read)).first;
    return found->second;
}

}  // namespace

const char* Name(ERead read)
{
    return read == ERead::getch ? "getch" : "kbhit";
}

std::vector<CConsoleKey> ProbedKeys(ERead read)
{
    std::vector<CConsoleKey> probed{keys::space, keys::tab, keys::escape, keys::semicolon, keys::up, keys::down, keys::f1};
    if (read == ERead::getch)
        probed.push_back(keys::ctrlC);
    return probed;
}

const CDelivery& Delivery(EConsole console, ERead read, const CConsoleKey& key)
{
    // Throws std::out_of_range for a key that was not probed with this read, such as Ctrl+C with
    // kbhit.
    return Probed(console, read).deliveries.at(key.name);
}

std::optional<std::uint32_t> CtrlCExitCode(EConsole console)
{
    return Probed(console, ERead::kbhit).ctrlCExit;
}

std::string DescribeCtrlCExit(std::optional<std::uint32_t> code)
{
    std::ostringstream text;
    text << "Ctrl+C outside _getch ";
    if (code)
        text << "ends the program with exit code 0x" << std::hex << std::uppercase << *code;
    else
        text << "does not end the program";
    // An empty optional compares unequal to a value, so the Windows behaviour is also told when
    // the program did not end.
    if (code != windowsCtrlCExit)
        text << " (Windows: ends it with 0x" << std::hex << std::uppercase << windowsCtrlCExit << ")";
    return text.str();
}

std::string Describe(const CConsoleKey& key, const CDelivery& delivery)
{
    const std::string windows = " (Windows: " + Codes(key.windowsCodes) + " at once)";
    switch (delivery.how) {
    case CDelivery::asWindows:
        return key.name + " gives " + Codes(delivery.alone) + " at once, as on Windows";
    case CDelivery::onceAKeyFollows:
        return key.name + " gives " + Codes(delivery.followed) + " only once a character key follows" + windows;
    case CDelivery::never:
        return key.name + " gives nothing" + windows;
    case CDelivery::otherwise:
        break;
    }
    return key.name + " gives " + Codes(delivery.alone) + " alone and " + Codes(delivery.followed) +
           " once a character key follows" + windows;
}

std::string Where(EConsole console)
{
    return std::string(Name(console)) + " console";
}

std::string Where(EConsole console, ERead read)
{
    return Where(console) + ", " + Name(read);
}

void NoteWineLimit(const std::string& where, const std::string& limit, const std::string& consequence)
{
    static int count = 0;
    const std::string told = where + ": " + limit + (consequence.empty() ? "" : "; " + consequence);
    std::cout << "[ WINE LIMIT ] " << told << std::endl;
    // A repeated property name would overwrite the earlier value within a test, hence the running
    // number.
    testing::Test::RecordProperty("wine_limit_" + std::to_string(++count), told);
    // Entries match on the limit's text alone: the same limit met in two consoles gives one entry
    // with two places, and a repeated place is not added again.
    auto known = std::find_if(Limits().begin(), Limits().end(), [&](const CWineLimit& noted) { return noted.limit == limit; });
    if (known == Limits().end())
        known = Limits().insert(Limits().end(), CWineLimit{limit, {}});
    if (std::find(known->where.begin(), known->where.end(), where) == known->where.end())
        known->where.push_back(where);
}

const std::vector<CWineLimit>& WineLimits()
{
    return Limits();
}
