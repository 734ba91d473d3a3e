#pragma once

#include <string>

// The page's side of CBrowserTerminal (console/emulated/web/Page.h) in a native test: a page
// whose terminal keeps what it is sent, whose keys the test types, and whose clock moves only
// while it waits.
struct CPageStub {
    std::string written;  // every byte the terminal was sent
    std::string keys;     // typed, not taken yet
    int columns = 80;
    int rows = 25;
    double now = 0;
};

// The one page there is, as the module has one; a test sets it afresh before it makes a terminal.
CPageStub& PageStub();
