#pragma once

#include "CChildProcess.h"
#include "CLineClient.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

// The game's web page in headless Chromium, driven by page-driver.mjs in a node process of its
// own: keys pressed on the browser's keyboard, clicks, and what the page's terminal shows and
// was sent, read back. Each request waits for the driver's answer and throws if it reports an
// error or gives none in time.
class CBrowserPage {
public:
    // Opens the page served from `folder`, with the driver script `driver`.
    CBrowserPage(const std::string& driver, const std::string& folder);
    // Ends the driver, and the browser with it.
    ~CBrowserPage();
    CBrowserPage(const CBrowserPage&) = delete;
    CBrowserPage& operator=(const CBrowserPage&) = delete;

    // A key by Playwright's name: Space, ArrowUp, F1, Semicolon, Control+C.
    void Press(const std::string& key);
    // A mouse click on the page's element with that id.
    void Click(const std::string& id);
    // The terminal's cells, a line per row, each "code:fg:bg" as page-driver.mjs writes them.
    std::string Cells();
    // The terminal's cursor, as (x, y).
    std::pair<int, int> Cursor();
    // Whether the page offers to play again.
    bool OffersToPlayAgain();
    // Every write into the terminal so far, its bytes.
    std::vector<std::string> Writes();
    // The keys whose keydown the page kept from the browser, by their key names, in order.
    std::vector<std::string> KeysKeptFromTheBrowser();
    // The errors the page reported: console errors and warnings, exceptions, failed requests.
    std::vector<std::string> Errors();

private:
    std::vector<std::string> Request(const std::string& command, std::chrono::seconds timeout = std::chrono::seconds(30));

    std::unique_ptr<CLineClient> pageDriver;
    std::unique_ptr<CChildProcess> node;
};
