#include "CFrameEncoder.h"

#include "CTappedTerminal.h"
#include "console/emulated/CConsoleHost.h"
#include "console/emulated/tty/CTtyTerminal.h"

#include <unistd.h>

namespace {

class CGameEncoder final : public CFrameEncoder {
public:
    // The game's console draws on the terminal as it draws on its own: in the game's modes and
    // through its write, each presentation kept where `presentations` is given.
    CGameEncoder(int fd, std::vector<std::string>* presentations)
        : tty(dup(fd)),
          terminal(tty, {},
                   [presentations](const char* bytes, std::size_t size) {
                       if (presentations != nullptr && !presentations->empty())
                           presentations->back().append(bytes, size);
                   }),
          shown(presentations)
    {
        CConsoleHost::Start(terminal);
    }
    ~CGameEncoder() override { CConsoleHost::Stop(); }
    CGameEncoder(const CGameEncoder&) = delete;
    CGameEncoder& operator=(const CGameEncoder&) = delete;

    void Apply(const CConsoleCall& call) override { ApplyCall(CConsoleHost::Instance().Screen(), call); }
    // A sleep of no time shows the console as the game's sleep does.
    void Show() override
    {
        if (shown != nullptr)
            shown->emplace_back();
        CConsoleHost::Instance().Sleep(0);
    }

private:
    CTtyTerminal tty;
    CTappedTerminal terminal;
    std::vector<std::string>* shown;
};

}  // namespace

std::unique_ptr<CFrameEncoder> MakeGameEncoder(int fd, std::vector<std::string>* shown)
{
    return std::make_unique<CGameEncoder>(fd, shown);
}
