#pragma once

#include "console/emulated/CTerminalIo.h"

#include <cstddef>
#include <functional>
#include <utility>

// A terminal watched as bytes pass through it: each read's bytes and each write's are handed to
// a tap of the caller's (the key probe logs what the terminal sends, the benchmark keeps what the
// game presents), and everything else is the terminal's own. So that the taps see the game's keys
// and frames alone, no cursor position request goes out (the frames are not paced by answers),
// the program's standard output stays its own, and Ctrl+C, Ctrl+Z and Ctrl+\ stay keys, between
// reads too.
class CTappedTerminal final : public CTerminalIo {
public:
    using CTap = std::function<void(const char* bytes, std::size_t size)>;

    // Either tap may be empty.
    CTappedTerminal(CTerminalIo& watched, CTap read, CTap written)
        : terminal(watched), onRead(std::move(read)), onWrite(std::move(written))
    {
    }

    CTerminalTraits Traits() override;
    int Read(unsigned char* bytes, int size, int timeoutMs) override;
    bool ReadMayRepeat() override { return terminal.ReadMayRepeat(); }
    void Write(const char* bytes, std::size_t size) override;
    bool Backlogged() override { return terminal.Backlogged(); }
    long long Now() override { return terminal.Now(); }
    int Sleep(int milliseconds) override { return terminal.Sleep(milliseconds); }
    int Columns() override { return terminal.Columns(); }
    int Rows() override { return terminal.Rows(); }
    bool TakeRepaint() override { return terminal.TakeRepaint(); }
    void SetSignalKeys(bool) override { terminal.SetSignalKeys(false); }
    void SetExitSequence(const char* bytes, std::size_t size) override { terminal.SetExitSequence(bytes, size); }
    void Restore() override { terminal.Restore(); }

private:
    CTerminalIo& terminal;
    CTap onRead;
    CTap onWrite;
};
