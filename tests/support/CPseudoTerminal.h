#pragma once

#include <string_view>

// A pseudo-terminal of a given size, both of its ends the harness's own: a program is given the
// terminal side (as CChildProcess's descriptors, or a console's output), and the harness reads
// what reaches the terminal, and types at it, on the master side. Ctrl+C on it does not make it
// discard output nobody has read yet: the tests and the benchmark judge every byte a program
// writes, and the flush would drop its last ones at random. The master side never blocks.
class CPseudoTerminal {
public:
    // Throws where no pseudo-terminal can be had.
    CPseudoTerminal(int columns, int rows);
    // Closes the ends that are still open.
    ~CPseudoTerminal();
    CPseudoTerminal(const CPseudoTerminal&) = delete;
    CPseudoTerminal& operator=(const CPseudoTerminal&) = delete;

    // -1 once closed.
    int Master() const { return master; }
    int Slave() const { return slave; }
    // The harness's hold on the terminal side, closed once a program has it: once that program,
    // and whatever it started, have closed it too, reads on the master side give an error.
    void CloseSlave();
    // The master side closed: the terminal hangs up, as a terminal emulator that is closed does.
    void CloseMaster();

    // Bytes typed at the terminal, all of them unless the master side has gone.
    void Type(std::string_view bytes) const;

    // A request for the cursor's position, which the game sends after a frame to learn when the
    // terminal has shown it, and the answer a terminal gives (the game asks only that it comes).
    static constexpr std::string_view positionRequest = "\x1b[6n";
    static constexpr std::string_view positionAnswer = "\x1b[1;1R";

private:
    int master = -1;
    int slave = -1;
};
