#pragma once

#include "CTerminalIo.h"
#include "CTerminalModes.h"

// The process's controlling terminal, /dev/tty, whatever standard input and output are. Without
// one there is no input (every read fails at once) and the output goes nowhere.
class CTtyTerminal final : public CTerminalIo {
public:
    CTtyTerminal();
    ~CTtyTerminal() override;
    CTtyTerminal(const CTtyTerminal&) = delete;
    CTtyTerminal& operator=(const CTtyTerminal&) = delete;

    int Read(unsigned char* bytes, int size, int timeoutMs) override;
    void Write(const char* bytes, std::size_t size) override;
    long long Now() override;
    void Sleep(int milliseconds) override;
    int Columns() override;
    int Rows() override;
    bool TakeRepaint() override;
    void SetSignalKeys(bool on) override;
    bool ErasesInBackground() override;
    bool StdoutIsTerminal() override;
    void SetExitSequence(const char* bytes, std::size_t size) override;
    void Restore() override;

private:
    int fd = -1;
    CTerminalModes modes;
};
