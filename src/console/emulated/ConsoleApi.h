#pragma once

// The console functions and runtime console routines that the game calls, under the names,
// types and behaviour it relies on. On Windows they are the system's own; everywhere else
// this layer provides them. printf is the C library's own: what it writes to standard output is
// taken into the console, whatever standard output is.

#include <cstdint>

using BOOL = int;
using SHORT = std::int16_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using HANDLE = void*;

struct COORD {
    SHORT X;
    SHORT Y;
};

struct CONSOLE_SCREEN_BUFFER_INFO {
    COORD dwSize;  // width and height in cells
    COORD dwCursorPosition;
    WORD wAttributes;  // the attribute in force
};

inline constexpr DWORD STD_OUTPUT_HANDLE = static_cast<DWORD>(-11);

// The console's screen buffer for STD_OUTPUT_HANDLE; nothing for any other.
HANDLE GetStdHandle(DWORD which);
// Each returns 0, and does nothing, for a handle other than the console's or a cell outside it.
BOOL SetConsoleCursorPosition(HANDLE console, COORD position);
BOOL SetConsoleTextAttribute(HANDLE console, WORD attribute);
BOOL GetConsoleScreenBufferInfo(HANDLE console, CONSOLE_SCREEN_BUFFER_INFO* info);
BOOL FillConsoleOutputCharacterA(HANDLE console, char glyph, DWORD count, COORD start, DWORD* written);
BOOL FillConsoleOutputAttribute(HANDLE console, WORD attribute, DWORD count, COORD start, DWORD* written);
void Sleep(DWORD milliseconds);

// The runtime's console routines keep their conventional names, underscore and all.
int _kbhit();
int _getch();
int _cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
