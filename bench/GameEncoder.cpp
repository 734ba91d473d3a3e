#include "CFrameEncoder.h"

#include "console/posix/CConsoleHost.h"
#include "console/posix/CTerminalIo.h"
#include "console/posix/CTerminalModes.h"

#include <ctime>
#include <sys/ioctl.h>

namespace {

// A terminal that the game's console draws on as it draws on its own: in the game's modes and
// through their write. No key ever comes, and sleeps take no time.
class CBenchTerminal final : public CTerminalIo {
public:
    CBenchTerminal(int fd, std::vector<std::string>* shown) : fd(fd), shown(shown) { modes.Enter(fd); }
    ~CBenchTerminal() override { modes.Leave(); }
    CBenchTerminal(const CBenchTerminal&) = delete;
    CBenchTerminal& operator=(const CBenchTerminal&) = delete;

    int Read(unsigned char*, int, int) override { return 0; }
    void Write(const char* bytes, std::size_t size) override
    {
        if (shown != nullptr && !shown->empty())
            shown->back().append(bytes, size);
        modes.Write(bytes, size);
    }
    long long Now() override
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    }
    void Sleep(int) override {}
    int Columns() override { return Size().ws_col; }
    int Rows() override { return Size().ws_row; }
    bool TakeRepaint() override { return modes.TakeRepaint(); }
    void SetSignalKeys(bool on) override { modes.SetSignalKeys(on); }
    // The benchmark's own standard output stays its own.
    bool StdoutIsTerminal() override { return false; }
    void SetExitSequence(const char* bytes, std::size_t size) override { modes.SetExitSequence(bytes, size); }
    void Restore() override { modes.Leave(); }

private:
    winsize Size() const
    {
        winsize size{};
        ioctl(fd, TIOCGWINSZ, &size);
        return size;
    }

    int fd;
    std::vector<std::string>* shown;
    CTerminalModes modes;
};

class CGameEncoder final : public CFrameEncoder {
public:
    CGameEncoder(int fd, std::vector<std::string>* shown) : terminal(fd, shown), shown(shown) { CConsoleHost::Start(terminal); }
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
