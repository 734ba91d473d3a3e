#pragma once

#include "CWineConsole.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What Wine delivers of each key to a program that reads keys as the game does, measured with
// the key probe (driver/KeyProbe.cpp) in each console, so that a key Wine cannot deliver is told
// as Wine's limit and not taken for the game's fault.

// How the program reads: in a blocking _getch, as a message box does, or polling _kbhit and
// reading with _getch when it reports a key, as a frame of play does.
enum class ERead { getch, kbhit };
const char* Name(ERead read);

struct CDelivery {
    enum EHow { asWindows, onceAKeyFollows, never, otherwise };
    EHow how = never;
    std::vector<int> alone;     // the codes read within a second of the key
    std::vector<int> followed;  // the codes read once a character key followed, before its own
};

// The keys probed: all of keys:: but the marker 'x'; Ctrl+C only for getch, since anywhere else
// the console handles it itself.
std::vector<CConsoleKey> ProbedKeys(ERead read);
// The key's delivery in that console and read. The probe runs once per console and read, with
// every probed key pressed in turn, each followed by 'x', and for kbhit Ctrl+C at the end.
// Throws where the probe stops reading.
const CDelivery& Delivery(EConsole console, ERead read, const CConsoleKey& key);
// The exit code with which the console ends a program at Ctrl+C outside _getch, as it ended the
// probe; none where it did not end it.
std::optional<std::uint32_t> CtrlCExitCode(EConsole console);
// STATUS_CONTROL_C_EXIT, the exit code of Windows' own handling of Ctrl+C.
constexpr std::uint32_t windowsCtrlCExit = 0xC000013A;
// "Ctrl+C outside _getch ends the program with exit code 0x0 (Windows: ...)" and the like.
std::string DescribeCtrlCExit(std::optional<std::uint32_t> code);
// "Up gives 224 72 only once a character key follows (Windows: 224 72 at once)" and the like.
std::string Describe(const CConsoleKey& key, const CDelivery& delivery);

// "NoWindow console" and "NoWindow console, kbhit": where a limit was met.
std::string Where(EConsole console);
std::string Where(EConsole console, ERead read);

// A limit of Wine, and where the tests met it: "NoWindow console, kbhit" and the like.
struct CWineLimit {
    std::string limit;
    std::vector<std::string> where;
};
// Tells a limit of Wine in the running test's output, with what the test does about it, and
// keeps it for the summary at the end.
void NoteWineLimit(const std::string& where, const std::string& limit, const std::string& consequence = "");
// Every limit noted, once each, in the order first noted.
const std::vector<CWineLimit>& WineLimits();
