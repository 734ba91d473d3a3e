#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// A private tmux server running one command in an 80x25 (or given) pane, for tests of real
// programs in a real terminal: keys are typed with send-keys, the screen is read back with
// capture-pane. The server ends with the object.
class CTmux {
public:
    struct CCell {
        std::string character;  // UTF-8
        int foreground = -1;    // ANSI colour 0-15; -1 is the default
        int background = -1;
    };

    // False from Available() where tmux is not installed.
    static bool Available();

    CTmux(const std::string& command, int columns = 80, int rows = 25);
    ~CTmux();
    CTmux(const CTmux&) = delete;
    CTmux& operator=(const CTmux&) = delete;

    // tmux key names ("Up", "F1", "Escape", "C-c", "Space"), each a key press.
    void SendKeys(const std::vector<std::string>& keys);
    // Raw bytes, as hexadecimal pairs ("1b 5b 41").
    void SendHex(const std::string& hex);
    // Bytes pasted into the pane in one go, however many: a flood of typed keys.
    void Paste(const std::string& bytes);
    void Resize(int columns, int rows);

    // The pane's text, one string per row, trailing blanks kept.
    std::vector<std::string> Text();
    // The pane's cells with their colours.
    std::vector<std::vector<CCell>> Cells();
    // Polls the screen until the condition holds or the timeout passes; returns whether it held.
    bool WaitFor(const std::function<bool(const std::vector<std::string>&)>& condition,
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

// Runs a shell command and returns what it printed on standard output.
std::string RunCommand(const std::string& command);
// A string quoted for the shell.
std::string ShellQuote(const std::string& text);
// The arguments quoted for the shell, one command line.
std::string ShellCommand(const std::vector<std::string>& arguments);
