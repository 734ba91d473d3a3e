#include "CConsoleHost.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// The screen buffer: at least what the game draws in (77 columns and 25 rows), and at most what
// its coordinates reach (they are cut to 8 bits), whatever size the terminal reports.
constexpr int minimumColumns = 80;
constexpr int minimumRows = 25;
constexpr int maximumSize = 256;
// Esc, which ends the game: the one key that reaches it while the notice shows.
constexpr int escCode = 27;
// Bytes taken from the terminal at a time.
constexpr int readSize = 4096;
// Asks the terminal where its cursor is: it answers once it has shown every byte before this.
constexpr char positionRequest[] = "\x1b[6n";
// The longest the way out waits for an answer on its way.
constexpr long long answerWaitMostMs = 1500;

}  // namespace

CConsoleHost* CConsoleHost::running = nullptr;
bool CConsoleHost::takingPrinted = false;

CConsoleHost& CConsoleHost::StartOnProcessTerminal()
{
    Start(ProcessTerminal());
    std::atexit(Stop);
    return *running;
}

CConsoleHost& CConsoleHost::Start(CTerminalIo& terminal)
{
    running = new CConsoleHost(terminal);
    return *running;
}

void CConsoleHost::Stop()
{
    if (running == nullptr)
        return;
    running->Present(true);
    running->AwaitAnswer();
    running->capture.Stop();
    // A redirected standard output is flushed while SIGPIPE is still ignored: flushed at exit,
    // after the handlers are gone, a pipe whose reader has gone would end the process by it.
    std::fflush(stdout);
    running->terminal.Restore();
    delete running;
    running = nullptr;
}

CConsoleHost::CConsoleHost(CTerminalIo& io)
    : terminal(io),
      traits(io.Traits()),
      screen(std::clamp(io.Columns(), minimumColumns, maximumSize), std::clamp(io.Rows(), minimumRows, maximumSize)),
      terminalColumns(TerminalColumns()),
      terminalRows(TerminalRows()),
      notice(minimumColumns, minimumRows),
      presenter(Utf8Locale(), terminalColumns, terminalRows, traits.erasesInBackground, traits.looks)
{
    if (traits.takesStandardOutput)
        capture.Start(
            [](void* host, const char* bytes, std::size_t size) { static_cast<CConsoleHost*>(host)->screen.Write(bytes, size); },
            this);
    // Asked before anything is drawn, the terminal has answered by the time the first key comes,
    // where it answers at all: a terminal that has not is not waited for.
    if (traits.pacedByAnswers) {
        io.Write(positionRequest, sizeof positionRequest - 1);
        pacer.AskedAlone(io.Now());
    }
}

// Whether the terminal shows UTF-8, from the locale variables as the C library reads them; the
// variables are read directly, so that a UTF-8 locale that is not installed still counts.
bool CConsoleHost::Utf8Locale()
{
    const char* locale = nullptr;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        locale = std::getenv(name);
        if (locale != nullptr && *locale != '\0')
            break;
    }
    if (locale == nullptr)
        return false;
    const char* codeset = std::strchr(locale, '.');
    return codeset != nullptr && (strncasecmp(codeset + 1, "UTF-8", 5) == 0 || strncasecmp(codeset + 1, "utf8", 4) == 0);
}

bool CConsoleHost::KeyWaiting()
{
    if (inputOpen)
        Pump(0);
    return !keys.Empty();
}

int CConsoleHost::ReadKey()
{
    if (keys.Empty() && inputOpen) {
        leaving = false;  // the game waits for another key: it did not end on the Esc
        HoldWhileTooSmall();
    }
    if (keys.Empty() && inputOpen) {
        // Ctrl+C, Ctrl+Z and Ctrl+\ are keys while a read waits, from the moment what it waits
        // on (a box, say) can be seen.
        SetSignalKeys(false);
        Present();
        while (keys.Empty() && inputOpen) {
            Pump(WaitLimit());
            HoldWhileTooSmall();
            Present();  // at once after a resize, a resume or an answer; nothing otherwise
        }
        SetSignalKeys(true);
    }
    return keys.Empty() ? -1 : keys.Take();
}

// Keys are read as they come, during the sleep too, so that they never pile up in the terminal,
// where a Ctrl+C typed behind them could not reach the terminal's own handling of it. A repaint
// asked for meanwhile is made at once.
void CConsoleHost::Sleep(int milliseconds)
{
    HoldWhileTooSmall();
    Present();
    for (int left = milliseconds; left > 0;) {
        left = terminal.Sleep(left);
        if (inputOpen)
            Pump(0);
        HoldWhileTooSmall();
        Present();
    }
}

// While the terminal is smaller than the game, the game's time stands still: it waits here, as it
// waits for a key, with the notice shown, reading the keys and taking resizes and signals, until a
// resize makes room; the presentation after it, a repaint, draws the game's screen whole. Ctrl+C
// ends the game meanwhile, as during play. Esc ends the wait for good: it is left for the game,
// which ends on it, the notice staying on the screen; every other key is dropped, since the
// player cannot see what it would do. Without input nothing could end the wait, and the game goes
// on.
void CConsoleHost::HoldWhileTooSmall()
{
    TakeResize();
    if (leaving || !inputOpen || !notice.TooSmall(terminalColumns, terminalRows))
        return;
    const bool inKeyWait = !signalKeys;
    if (inKeyWait)
        SetSignalKeys(true);
    for (;;) {
        leaving = keys.KeepOnly(CKey{escCode});
        Present();
        if (leaving || !inputOpen || !notice.TooSmall(terminalColumns, terminalRows))
            break;
        Pump(WaitLimit());
    }
    if (inKeyWait)
        SetSignalKeys(false);
}

// How long a read for a key may wait: until a pending Esc counts as a key, or an overdue answer
// is asked for again; -1: as long as it takes.
int CConsoleHost::WaitLimit()
{
    const long long now = terminal.Now();
    long long until = pacer.NextChange();
    if (const auto deadline = decoder.Deadline(); deadline && (until < 0 || *deadline < until))
        until = *deadline;
    return until < 0 ? -1 : static_cast<int>(std::max(until - now, 0LL));
}

// Reads what the terminal has sent (waiting up to timeoutMs) and decodes it; a pending Esc that has
// waited long enough counts as a key of its own, before what came after it or where nothing came.
// Keys that have waited too long go.
void CConsoleHost::Pump(int timeoutMs)
{
    unsigned char bytes[readSize];
    const int count = terminal.Read(bytes, readSize, timeoutMs);
    const long long now = terminal.Now();
    decoded.clear();
    if (count > 0) {
        for (int answers = decoder.Feed(bytes, count, now, decoded); answers > 0; --answers)
            pacer.Answered(now);
    } else if (count == 0) {
        decoder.Expire(now, decoded);
    } else {
        inputOpen = false;
        decoder.Flush(decoded);
    }
    if (signalKeys)
        std::erase_if(decoded, [this](const CKey& key) { return IsSignalKey(key) && terminal.RaiseSignalKey(key.code); });
    keys.DropStale(now);
    keys.Add(decoded, now, terminal.ReadMayRepeat());
}

void CConsoleHost::SetSignalKeys(bool on)
{
    signalKeys = on;
    terminal.SetSignalKeys(on);
}

// Ctrl+C, Ctrl+Z and Ctrl+\ as the terminal sends them while its signal keys are off.
bool CConsoleHost::IsSignalKey(const CKey& key)
{
    return key.second < 0 && (key.code == 3 || key.code == 26 || key.code == 28);
}

void CConsoleHost::TakeResize()
{
    if (terminal.TakeRepaint())
        Refit();
}

// What the terminal shows may be gone: its size read again, and the next presentation draws
// every cell anew.
void CConsoleHost::Refit()
{
    terminalColumns = TerminalColumns();
    terminalRows = TerminalRows();
    presenter.Resize(terminalColumns, terminalRows);
}

// The game's screen, or the notice where the terminal is too small for it.
CScreenBuffer& CConsoleHost::Shown()
{
    return notice.TooSmall(terminalColumns, terminalRows) ? notice.For(terminalColumns, terminalRows) : screen;
}

int CConsoleHost::TerminalColumns()
{
    const int columns = terminal.Columns();
    return columns > 0 ? columns : minimumColumns;
}
int CConsoleHost::TerminalRows()
{
    const int rows = terminal.Rows();
    return rows > 0 ? rows : minimumRows;
}

// The terminal is brought to the screen buffer's state, unless it has not taken or shown enough of
// the frames before yet: then the changes wait and go out together once it has. The last frame
// always goes.
void CConsoleHost::Present(bool last)
{
    TakePrinted();
    TakeResize();
    const long long now = terminal.Now();
    const bool paced = !last && traits.pacedByAnswers;
    const bool askAgain = paced && pacer.ShouldAskAgain(now);
    // With nothing to send, the terminal is not asked whether it could take it.
    if (!last && !askAgain && presenter.UpToDate(Shown()))
        return;
    if (!last && terminal.Backlogged())
        return;
    if (askAgain) {
        terminal.Write(positionRequest, sizeof positionRequest - 1);
        pacer.AskedAlone(now);
    }
    if (paced && !pacer.MaySend(now))
        return;
    const std::string& bytes = presenter.Present(Shown());
    // The exit sequence first: a way out that comes while the frame is written hands back what
    // the frame sets (the cursor's shape).
    if (presenter.TakeExitSequenceChange())
        terminal.SetExitSequence(presenter.ExitSequence().data(), presenter.ExitSequence().size());
    // A request ahead of the frame measures the link empty; one after it tells when it is shown.
    const bool repaint = presenter.Repainted();
    const bool measure = paced && !bytes.empty() && pacer.ShouldMeasure(now);
    const bool ask = paced && !bytes.empty() && pacer.ShouldAsk(now, bytes.size(), repaint);
    if (measure)
        pacer.AskedAlone(now);
    if (paced && !bytes.empty())
        pacer.Wrote(now, bytes.size(), ask, repaint);
    if (measure || ask) {
        frame.assign(measure ? positionRequest : "").append(bytes).append(ask ? positionRequest : "");
        terminal.Write(frame.data(), frame.size());
    } else if (!bytes.empty()) {
        terminal.Write(bytes.data(), bytes.size());
    }
}

// An answer still on its way would reach whatever reads the terminal next, the shell: it is
// waited for as long as the link's round trip says, within a bound, and taken.
void CConsoleHost::AwaitAnswer()
{
    const long long until = std::min(terminal.Now() + answerWaitMostMs, pacer.OwedUntil());
    for (long long now = terminal.Now(); pacer.Owed() && inputOpen && now < until; now = terminal.Now())
        Pump(static_cast<int>(until - now));
}
