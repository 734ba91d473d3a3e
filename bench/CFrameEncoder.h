#pragma once

#include "CConsoleRecording.h"

#include <memory>
#include <string>
#include <vector>

// One way of bringing a terminal to what the recorded console calls draw. Each encoder writes
// to the terminal on the descriptor it is given and does nothing else with it.
class CFrameEncoder {
public:
    virtual ~CFrameEncoder() = default;
    virtual void Apply(const CConsoleCall& call) = 0;
    // The moment the console is shown: the game sleeps or waits for a key.
    virtual void Show() = 0;
};

// The game's own console: the screen buffer, the presenter and the host, writing through the
// terminal modes the game runs the terminal in. `shown`, where given, gets the bytes of each
// Show as an entry of its own.
std::unique_ptr<CFrameEncoder> MakeGameEncoder(int fd, std::vector<std::string>* shown = nullptr);

// A literal port: every cursor placement, attribute change and text written at once, each as
// a write() of its own, as absolute positions (CUP) and full colour settings (SGR).
std::unique_ptr<CFrameEncoder> MakeLiteralEncoder(int fd);

// The same calls drawn through ncurses (move, attrset, addnwstr, refresh at each Show); null
// where the benchmark was built without it.
std::unique_ptr<CFrameEncoder> MakeNcursesEncoder(int fd);
// The ncurses version, or empty where there is none.
std::string NcursesVersion();
