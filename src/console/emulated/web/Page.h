#pragma once

#include <cstddef>

// The page's side of the terminal, Module.page, as CBrowserTerminal reaches it. Page.cpp defines
// these in JavaScript (EM_JS) for the web build; a native build of the tests links a stub of
// them, so that CBrowserTerminal runs in a test of its own.
extern "C" {
// Hands the bytes to the page's terminal.
void PageWrite(const char* bytes, std::size_t size);
// Whether bytes of a key are waiting to be taken.
int PageKeysWaiting();
// Takes up to `size` bytes of one piece of the input waiting; returns how many, and sets
// `mayRepeat` to whether the piece came from the keyboard, which repeats a key held down.
int PageTake(unsigned char* bytes, int size, bool* mayRepeat);
// Yields to the browser until a key is waiting or `milliseconds` have passed (-1: no time limit).
void PageWait(int milliseconds);
// The page's terminal's size in cells.
int PageColumns();
int PageRows();
// The page's clock, in milliseconds, never going back.
double PageNow();
}
