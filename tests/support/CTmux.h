#pragma once

#include "CVtScreen.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// A private tmux server running one command in an 80x25 (or given) pane, for tests of real
// programs in a real terminal: keys are typed with send-keys, the screen is read back with
// capture-pane. The server ends with the object.
class CTmux {
public:
    CTmux(const std::string& command, int columns = 80, int rows = 25);
    ~CTmux();
    CTmux(const CTmux&) = delete;
    CTmux& operator=(const CTmux&) = delete;

    // tmux key names ("Up", "F1", "Escape", "C-c", "Space"), each a key press, one command each.
    void SendKeys(const std::vector<std::string>& keys);
    // The key presses in one command, which tmux writes to the pane at once.
    void SendKeysTogether(const std::vector<std::string>& keys);
    // Raw bytes, as hexadecimal pairs ("1b 5b 41").
    void SendHex(const std::string& hex);
    // Bytes pasted into the pane in one go, however many: a flood of typed keys.
    void Paste(const std::string& bytes);
    void Resize(int columns, int rows);
    // From now on every byte the pane's programs write to its terminal is appended to the file.
    void RecordOutput(const std::string& path);

    // Screen reads the pane as it shows now, as large as the pane is.
    CVtScreen Screen();
    // Polls the screen until the condition holds or the timeout passes; returns whether it held.
    bool WaitFor(const std::function<bool(const CVtScreen&)>& condition,
                 std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
    // Whether the pane's command is still running.
    bool Running();
    // A tmux format expanded for the pane ("#{cursor_flag}", "#{history_size}").
    std::string Query(const std::string& format);
    std::string Name() const { return name; }

private:
    std::string Tmux(const std::string& arguments);

    std::string name;
    std::string socketPath;
};
