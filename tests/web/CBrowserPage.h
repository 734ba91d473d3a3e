#pragma once

#include "CChildProcess.h"
#include "CLineClient.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The game's web page in headless Chromium or Firefox, driven by page-driver.mjs in a node
// process of its own: keys pressed on the browser's keyboard, clicks, taps and swipes on a touch
// screen, and what the page's terminal shows and was sent, and where the page's elements are,
// read back. Each request waits for the driver's answer and throws if it reports an error or
// gives none in time.
class CBrowserPage {
public:
    struct COptions {
        std::string browser = "chromium";  // or "firefox"
        // A window, "desktop:WIDTHxHEIGHT", or Chromium's emulation of a touch screen device,
        // "touch:WIDTHxHEIGHT@RATIO", its device pixels per CSS pixel RATIO.
        std::string view = "desktop:1280x720";
        bool asFile = false;  // opened as a file, not served
    };
    // An element's box, in CSS pixels from the window's top left corner.
    struct CBox {
        double left;
        double top;
        double width;
        double height;
        double Right() const { return left + width; }
        double Bottom() const { return top + height; }
    };
    // The window's layout size, the size of the page laid out in it, and the scale the window
    // shows it at: below 1 where the browser has zoomed out to show a layout wider than itself.
    struct CViewport {
        double width;
        double height;
        double pageWidth;
        double pageHeight;
        double scale;
    };

    // Opens the page from `folder`, with the driver script `driver`.
    CBrowserPage(const std::string& driver, const std::string& folder, const COptions& options);
    // Ends the driver, and the browser with it.
    ~CBrowserPage();
    CBrowserPage(const CBrowserPage&) = delete;
    CBrowserPage& operator=(const CBrowserPage&) = delete;

    // A key by Playwright's name: Space, ArrowUp, F1, Semicolon, Control+C.
    void Press(const std::string& key);
    // A key held down for `duration`, a key-down every `period` as a keyboard's auto-repeat gives
    // them, then let go; returns once it is let go.
    void Hold(const std::string& key, std::chrono::milliseconds period, std::chrono::milliseconds duration);
    // `count` characters pasted into the terminal at once.
    void Paste(int count);
    // A mouse click on the page's element with that id.
    void Click(const std::string& id);
    // A tap on the touch screen, in the middle of the element the selector finds.
    void Tap(const std::string& selector);
    // A finger drawn `distance` CSS pixels down the middle of the terminal (up if negative).
    void Swipe(int distance);
    // The window or device changed, as a resize or a rotation changes it (a COptions view).
    void SetView(const std::string& view);
    // The terminal's cells, a line per row, each "code:fg:bg" as page-driver.mjs writes them.
    std::string Cells();
    // The terminal's cursor, as (x, y).
    std::pair<int, int> Cursor();
    // Whether the page offers to play again.
    bool OffersToPlayAgain();
    // Whether the element the selector finds is laid out and visible.
    bool Shows(const std::string& selector);
    // Whether the element the selector finds has the keyboard's focus: where the page's keys go.
    bool HasFocus(const std::string& selector);
    // The boxes of the elements the selector finds.
    std::vector<CBox> Boxes(const std::string& selector);
    CViewport Viewport();
    // How many of the device pixels the browser has drawn in the box have each colour, 0xRRGGBB.
    std::map<std::uint32_t, int> Colours(const CBox& box);
    // The text of the element the selector finds as the page shows it, without what is not shown,
    // each run of white space one space.
    std::string Text(const std::string& selector);
    // The attribute of the element the selector finds; none where it has no such attribute.
    std::optional<std::string> Attribute(const std::string& selector, const std::string& name);
    // Every write into the terminal so far, its bytes.
    std::vector<std::string> Writes();
    // Every piece of input the terminal gave so far, typed or sent through it, its bytes.
    std::vector<std::string> Inputs();
    // The keys whose keydown the page kept from the browser, by their key names, in order.
    std::vector<std::string> KeysKeptFromTheBrowser();
    // The errors the page reported: console errors and warnings, exceptions, failed requests.
    std::vector<std::string> Errors();

private:
    std::vector<std::string> Request(const std::string& command, std::chrono::seconds timeout = std::chrono::seconds(30));

    std::unique_ptr<CLineClient> pageDriver;
    std::unique_ptr<CChildProcess> node;
};
