#include "CScratchDirectory.h"
#include "CTmux.h"
#include "CVtScreen.h"
#include "ConsoleChecks.h"
#include "PollUntil.h"
#include "console/posix/CPresenter.h"
#include "console/posix/Cp437.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int columns = 80;
constexpr int rows = 25;

// tmux in raw mode shows the bytes written into a FIFO; the rows are first filled with '~', the
// content that cells never written must keep.
class CTmuxScreen {
public:
    CTmuxScreen() : fifo(directory.Path() + "/screen")
    {
        mkfifo(fifo.c_str(), 0600);
        const std::string prior(columns, '~');
        std::string script = "stty raw -echo; i=1; while [ $i -le " + std::to_string(rows) + " ]; do printf '\\033[%d;1H" +
                             prior + "' $i; i=$((i+1)); done; exec cat " + fifo;
        tmux = std::make_unique<CTmux>("sh -c " + ShellQuote(script), columns, rows);
        writer = open(fifo.c_str(), O_WRONLY);
        Write("\x1b[?7l");
    }

    ~CTmuxScreen()
    {
        close(writer);
        tmux.reset();
    }

    void Write(const std::string& bytes)
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t count = write(writer, bytes.data() + done, bytes.size() - done);
            ASSERT_GT(count, 0);
            done += static_cast<std::size_t>(count);
        }
    }

    // The first cell where tmux does not show the buffer as drawn; empty when none.
    std::string Difference(const CScreenBuffer& buffer, bool utf8)
    {
        const auto cells = tmux->Cells();
        for (int y = 0; y < rows; ++y) {
            if (y >= static_cast<int>(cells.size()))
                return "row " + std::to_string(y) + " missing";
            const auto& row = cells[static_cast<std::size_t>(y)];
            // tmux forgets the background of erased cells after the last one written on a line.
            int lastInk = static_cast<int>(row.size()) - 1;
            while (lastInk >= 0 && row[static_cast<std::size_t>(lastInk)].character == " " &&
                   row[static_cast<std::size_t>(lastInk)].background == -1)
                --lastInk;
            for (int x = 0; x < columns; ++x) {
                const CTmux::CCell shown = x < static_cast<int>(row.size()) ? row[static_cast<std::size_t>(x)] : CTmux::CCell{" ", -1, -1};
                if (const std::string problem = CellProblem(buffer.At(x, y), shown, utf8, x > lastInk); !problem.empty()) {
                    std::ostringstream where;
                    where << "(" << x << ", " << y << "): " << problem;
                    return where.str();
                }
            }
        }
        return {};
    }

private:
    static std::string CellProblem(const CCell& cell, const CTmux::CCell& shown, bool utf8, bool trailing)
    {
        if (!cell.written)
            return shown.character == "~" ? "" : "a cell never written lost its content";
        const int foreground = AnsiColour(cell.attribute & 0x0F);
        int background = AnsiColour(cell.attribute >> 4 & 0x0F);
        std::string glyph = utf8 ? Utf8(Cp437ToUnicode(cell.glyph)) : std::string(1, Cp437ToAscii(cell.glyph));
        bool blank = glyph == " " || (cell.glyph == 0xDB && foreground == background);
        if (!utf8 && cell.glyph == 0xDB) {
            blank = true;
            background = foreground;
        }
        std::ostringstream problem;
        if (blank) {
            if (shown.character != " " || (shown.background != background && !(trailing && shown.background == -1)))
                problem << "shows '" << shown.character << "' on " << shown.background << ", not blank on " << background;
        } else if (shown.character != glyph || shown.foreground != foreground || shown.background != background) {
            problem << "shows '" << shown.character << "' " << shown.foreground << "/" << shown.background << ", not '" << glyph
                    << "' " << foreground << "/" << background;
        }
        return problem.str();
    }

    CScratchDirectory directory{"present"};
    std::string fifo;
    std::unique_ptr<CTmux> tmux;
    int writer = -1;
};

}  // namespace

// The bytes presented, shown by a real terminal emulator, give the buffer's cells and colours,
// after round upon round of random console calls.
TEST(PresenterInTmuxTest, TmuxShowsTheBufferAfterRandomCalls)
{
    if (!CTmux::Available()) {
        if (std::getenv("CI") != nullptr)
            FAIL() << "tmux is missing";
        GTEST_SKIP() << "tmux is not installed";
    }
    setenv("LC_ALL", "C.UTF-8", 1);
    for (const bool utf8 : {true, false}) {
        CTmuxScreen tmux;
        CScreenBuffer buffer(columns, rows);
        CPresenter presenter(utf8, columns, rows);
        std::mt19937 random(utf8 ? 11 : 12);
        for (int round = 0; round < 25; ++round) {
            RandomConsoleCalls(buffer, random, static_cast<int>(random() % 60));
            tmux.Write(presenter.Present(buffer));
            // tmux shows output as it comes: poll until it matches, or give up with the difference.
            std::string difference;
            PollUntil([&] { return (difference = tmux.Difference(buffer, utf8)).empty(); }, std::chrono::seconds(5));
            ASSERT_EQ(difference, "") << (utf8 ? "UTF-8" : "ASCII") << ", round " << round;
        }
    }
}
