#include "CXterm.h"

#include <filesystem>

namespace {

// xtermKind, holding its window once the command has ended, and printing the screen with its
// colours on Pause through the printer command, which runs in the run's directory and moves the
// file into place only once it is complete.
CEmulatorKind Printing()
{
    CEmulatorKind kind = xtermKind;
    kind.arguments.insert(kind.arguments.end(),
                          {"-hold", "-xrm", "XTerm*VT100.translations: #override \\n<Key>Pause: print(colorAttrs)", "-xrm",
                           "XTerm*printerCommand: cat > print.tmp && mv print.tmp print.ansi", "-xrm", "XTerm*printAttributes: 2",
                           "-xrm", "XTerm*printerExtent: true", "-xrm", "XTerm*printerNewLine: true", "-xrm",
                           "XTerm*printerFormFeed: false",
                           // Otherwise bold bright colours print as normal ones.
                           "-xrm", "XTerm*boldColors: false"});
    return kind;
}

}  // namespace

CXterm::CXterm(const std::vector<std::string>& command) : window(Printing(), command) {}

CVtScreen CXterm::Screen()
{
    const std::string print = Run().Directory() + "/print.ansi";
    Key("Pause");
    if (!PollUntil([&] { return std::filesystem::exists(print); }, std::chrono::seconds(5)))
        return CVtScreen(0, 0);
    const CVtScreen screen = CVtScreen::FromXtermPrint(Run().Read("print.ansi"), 80, 25);
    std::filesystem::remove(print);
    return screen;
}
