#include "CScratchDirectory.h"
#include "CTmux.h"
#include "CVtScreen.h"
#include "ConsoleChecks.h"
#include "PollUntil.h"
#include "RequireTools.h"
#include "Shell.h"
#include "console/emulated/CPresenter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <memory>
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
        const CVtScreen screen = tmux->Screen();
        std::string first;
        if (CountDifferences(buffer, screen, utf8, &first, false) > 0)
            return first;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x)
                if (!buffer.At(x, y).written && screen.At(x, y).character != U'~') {
                    std::ostringstream where;
                    where << "(" << x << ", " << y << ") was never written but lost its content";
                    return where.str();
                }
        return {};
    }

private:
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
    if (!RequireTools({"tmux"}))
        return;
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
