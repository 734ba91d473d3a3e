// Drives the screen buffer with the calls the console functions make and presents it at random
// points to a terminal that may be resized or lose its content in between; after each
// presentation the terminal, emulated by CVtScreen, must show every written cell of the buffer
// that it has room for, in its colours, with the cursor at the buffer's cursor; until the first
// repaint, every cell not written must still show what was there before the game; and it must
// have received nothing it does not know and nothing that scrolls it.
//
// The input: two bytes for the terminal's columns and rows and two for the buffer's (byte - 32,
// from 1 up to 160 columns and 60 rows; as in the console, the buffer is at least as large as
// the terminal at the start, but it may be smaller than the console's 80x25, which makes runs
// faster), a byte whose bit 0 says the locale is UTF-8, bit 1 that the terminal has no bright
// backgrounds (8 colours) and bit 2 that its own full block fills the cell (the Linux console),
// then operations, each a letter and its argument bytes. Coordinates are byte - 32, so that a few fall left of or above the
// buffer.
//   M x y            SetConsoleCursorPosition
//   A lo hi          SetConsoleTextAttribute
//   W n bytes...     _cprintf of n bytes, control bytes included
//   G glyph lo hi x y   FillConsoleOutputCharacterA of a count (lo + 256 hi) from (x, y)
//   F a lo hi x y       FillConsoleOutputAttribute of the attribute a
//   P                present (a sleep or a key read that waits)
//   R columns rows   the terminal resized
//   I x y colour     the terminal's content lost, as while the game was suspended: another
//                    program wrote at (x, y) in another colour; then the game repaints
// Other bytes are skipped. The buffer is presented once more at the end.

#include "CVtScreen.h"
#include "ConsoleChecks.h"
#include "console/emulated/CPresenter.h"
#include "console/emulated/CScreenBuffer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Larger screens than these would only make each run slower.
constexpr int largestColumns = 160;
constexpr int largestRows = 60;

// The terminal's modes while the game runs: auto-wrap off.
constexpr char gameModes[] = "\x1b[?7l";

class CInput {
public:
    CInput(const std::uint8_t* bytes, std::size_t count) : data(bytes), size(count) {}

    bool Done() const { return at >= size; }
    int Byte() { return at < size ? data[at++] : 0; }
    int Coordinate() { return Byte() - 32; }
    int Size(int largest) { return std::clamp(Byte() - 32, 1, largest); }
    int Word()
    {
        const int low = Byte();
        return low | Byte() << 8;
    }
    std::string Bytes(std::size_t count)
    {
        count = std::min(count, size - at);
        std::string bytes(reinterpret_cast<const char*>(data + at), count);
        at += count;
        return bytes;
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

class CRun {
public:
    CRun(int columns, int rows, int bufferColumns, int bufferRows, bool unicode, const CTerminalLooks& looks)
        : buffer(bufferColumns, bufferRows),
          presenter(unicode, columns, rows, true, looks),
          terminal(columns, rows, U'.'),
          utf8(unicode)
    {
        terminal.Feed(gameModes);
    }

    void Step(int operation, CInput& input)
    {
        switch (operation) {
        case 'M': {
            const int x = input.Coordinate();
            buffer.MoveCursor(x, input.Coordinate());
            break;
        }
        case 'A':
            buffer.SetAttribute(static_cast<std::uint16_t>(input.Word()));
            break;
        case 'W': {
            const std::string text = input.Bytes(static_cast<std::size_t>(input.Byte()));
            buffer.Write(text.data(), text.size());
            break;
        }
        case 'G': {
            const auto glyph = static_cast<unsigned char>(input.Byte());
            const auto count = static_cast<std::size_t>(input.Word());
            const int x = input.Coordinate();
            buffer.FillGlyph(glyph, count, x, input.Coordinate());
            break;
        }
        case 'F': {
            const auto attribute = static_cast<std::uint16_t>(input.Byte());
            const auto count = static_cast<std::size_t>(input.Word());
            const int x = input.Coordinate();
            buffer.FillAttribute(attribute, count, x, input.Coordinate());
            break;
        }
        case 'P':
            Present();
            break;
        case 'R': {
            const int columns = input.Size(largestColumns);
            terminal = CVtScreen(terminal, columns, input.Size(largestRows));
            resized = repainted = true;
            break;
        }
        case 'I': {
            const int x = input.Coordinate();
            const int y = input.Coordinate();
            LoseContent(x, y, input.Byte());
            break;
        }
        default:
            break;
        }
    }

    // What the host does at a sleep: a resize seen since the last one reaches the presenter
    // first, then the bytes go to the terminal.
    void Present()
    {
        if (resized)
            presenter.Resize(terminal.Columns(), terminal.Rows());
        resized = false;
        terminal.Feed(presenter.Present(buffer));
        Check();
    }

private:
    // Another program had the terminal: it moved the cursor, changed the colours and wrote.
    void LoseContent(int x, int y, int colour)
    {
        const std::string junk = "\x1b[" + std::to_string(std::clamp(y + 1, 1, terminal.Rows())) + ";" +
                                 std::to_string(std::clamp(x + 1, 1, terminal.Columns())) + "H\x1b[" +
                                 std::to_string(30 + colour % 8) + ";" + std::to_string(40 + colour / 8 % 8) + "m#";
        terminal.Feed(junk);
        terminal.Feed(gameModes);
        presenter.Resize(terminal.Columns(), terminal.Rows());  // as the console refits after a resume
        repainted = true;
    }

    [[noreturn]] void Fail(const char* what) const
    {
        std::fprintf(stderr, "presenter: %s (terminal %dx%d with the cursor at (%d, %d), buffer %dx%d)\n", what,
                     terminal.Columns(), terminal.Rows(), terminal.CursorX(), terminal.CursorY(), buffer.Width(),
                     buffer.Height());
        for (int row = 0; row < terminal.Rows(); ++row)
            std::fprintf(stderr, "|%s|\n", terminal.Row(row).c_str());
        std::abort();
    }

    void Check() const
    {
        if (!terminal.Unknown().empty())
            Fail(("a sequence the terminal does not know: " + terminal.Unknown().front()).c_str());
        if (terminal.Scrolled() != 0)
            Fail("the terminal scrolled");
        std::string difference;
        if (CountDifferences(buffer, terminal, utf8, &difference, !repainted) > 0)
            Fail(difference.c_str());
        const int cursorX = std::min(buffer.CursorX(), std::min(buffer.Width(), terminal.Columns()) - 1);
        const int cursorY = std::min(buffer.CursorY(), std::min(buffer.Height(), terminal.Rows()) - 1);
        if (terminal.CursorX() != cursorX || terminal.CursorY() != cursorY)
            Fail("the cursor is elsewhere than the buffer's cursor");
    }

    CScreenBuffer buffer;
    CPresenter presenter;
    CVtScreen terminal;
    bool utf8;
    bool resized = false;
    bool repainted = false;  // since then, what was there before the game may be gone
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CInput input(data, size);
    const int columns = input.Size(largestColumns);
    const int rows = input.Size(largestRows);
    const int bufferColumns = input.Size(largestColumns);
    const int bufferRows = input.Size(largestRows);
    const int terminal = input.Byte();
    const CTerminalLooks looks{(terminal & 2) == 0, (terminal & 4) != 0, {}, {}};
    CRun run(columns, rows, std::max(bufferColumns, columns), std::max(bufferRows, rows), (terminal & 1) != 0, looks);
    while (!input.Done())
        run.Step(input.Byte(), input);
    run.Present();
    return 0;
}
