#include "CFrameEncoder.h"

#include "console/emulated/CConsoleHost.h"
#include "console/emulated/CTerminalIo.h"
#include "console/emulated/tty/CTtyTerminal.h"

#include <unistd.h>

namespace {

// A terminal that the game's console draws on as it draws on its own: in the game's modes and
// through its write. No key ever comes, and sleeps take no time.
class CBenchTerminal final : public CTerminalIo {
public:
    CBenchTerminal(int fd, std::vector<std::string>* presentations) : tty(dup(fd)), shown(presentations) {}

    int Read(unsigned char*, int, int) override { return 0; }
    void Write(const char* bytes, std::size_t size) override
    {
        if (shown != nullptr && !shown->empty())
            shown->back().append(bytes, size);
        tty.Write(bytes, size);
    }
    long long Now() override { return tty.Now(); }
    int Sleep(int) override { return 0; }
    int Columns() override { return tty.Columns(); }
    int Rows() override { return tty.Rows(); }
    bool TakeRepaint() override { return tty.TakeRepaint(); }
    void SetSignalKeys(bool on) override { tty.SetSignalKeys(on); }
    // The benchmark's own standard output stays its own.
    bool TakesStandardOutput() override { return false; }
    void SetExitSequence(const char* bytes, std::size_t size) override { tty.SetExitSequence(bytes, size); }
    void Restore() override { tty.Restore(); }

private:
    CTtyTerminal tty;
    std::vector<std::string>* shown;
};

class CGameEncoder final : public CFrameEncoder {
public:
    CGameEncoder(int fd, std::vector<std::string>* presentations) : terminal(fd, presentations), shown(presentations)
    {
        CConsoleHost::Start(terminal);
    }
    ~CGameEncoder() override { CConsoleHost::Stop(); }
    CGameEncoder(const CGameEncoder&) = delete;
    CGameEncoder& operator=(const CGameEncoder&) = delete;

    void Apply(const CConsoleCall& call) override { ApplyCall(CConsoleHost::Instance().Screen(), call); }
    // A sleep shows the console as the game's sleep does; the terminal's sleep takes no time.
    void Show() override
    {
        if (shown != nullptr)
            shown->emplace_back();
        CConsoleHost::Instance().Sleep(0);
    }

private:
    CBenchTerminal terminal;
    std::vector<std::string>* shown;
};

}  // namespace

std::unique_ptr<CFrameEncoder> MakeGameEncoder(int fd, std::vector<std::string>* shown)
{
    return std::make_unique<CGameEncoder>(fd, shown);
}
