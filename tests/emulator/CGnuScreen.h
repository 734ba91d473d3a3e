#pragma once

#include "CEmulator.h"
#include "CTmux.h"

#include <string>
#include <vector>

// GNU screen running one command through record-run.sh in a session of its own, attached to
// an 80x25 tmux pane as its terminal. Keys are pressed on that terminal, so screen reads them as
// a terminal sends them and passes on its own sequences; the screen is read back from what
// screen shows there, and its text also from screen itself (hardcopy).
class CGnuScreen final : public CEmulator {
public:
    explicit CGnuScreen(const std::vector<std::string>& command);
    ~CGnuScreen() override;
    CGnuScreen(const CGnuScreen&) = delete;
    CGnuScreen& operator=(const CGnuScreen&) = delete;

    void Key(const std::string& key) override;
    CVtScreen Screen() override;
    const CRecordedRun& Run() const override { return run; }
    // The window as screen writes it with `hardcopy`: its text without colours. screen keeps
    // only the low byte of a character there: U+2554 comes out as 'T'.
    CVtScreen Hardcopy();

private:
    std::string CommandLine(const std::vector<std::string>& command) const;
    std::string Control(const std::string& screenCommand) const;

    CRecordedRun run;
    CTmux tmux;
};
