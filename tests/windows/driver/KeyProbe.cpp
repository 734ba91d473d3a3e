// Reads keys through the runtime's console routines, as the game does, and writes every code it
// reads on its console, each followed by a space: what a test reads back is what the game would
// have been given.
//
// Usage: key-probe.exe getch|kbhit
//   getch  waits in _getch, as a message box does
//   kbhit  polls _kbhit every 50 ms and reads with _getch only when it reports a key, as a
//          frame of play does
// It runs until it is ended.

#include <conio.h>
#include <windows.h>

#include <cstring>

int main(int argc, char** argv)
{
    const bool poll = argc == 2 && std::strcmp(argv[1], "kbhit") == 0;
    for (;;) {
        if (poll && !_kbhit()) {
            Sleep(50);
            continue;
        }
        _cprintf("%d ", _getch());
    }
}
