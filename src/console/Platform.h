#pragma once

// The console platform the game draws and reads keys through: the Windows console functions and
// the runtime's console routines: on Windows the system's own, everywhere else those of the emulated
// console.
#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <conio.h>
#include <windows.h>
#else
#include "emulated/ConsoleApi.h"
#endif

#include <cstdio>
