#include "game/CGame.h"

#include "console/Platform.h"

namespace {

// Text attributes: foreground in the low four bits, background in the high four.
constexpr unsigned char eraseAttr = 0x00;   // black on black
constexpr unsigned char wallAttr = 0x01;    // blue on black
constexpr unsigned char normalAttr = 0x0F;  // bright white on black
constexpr unsigned char fieldAttr = 0x1F;   // bright white on blue
constexpr unsigned char alertAttr = 0x4F;   // bright white on red

// Key codes acted on; the arrows and F1 give theirs as the second code of a pair.
constexpr int tabKey = 9;
constexpr int escKey = 27;
constexpr int helpKey = 59;  // F1, or ';'
constexpr int upKey = 72;    // Up, or 'H'
constexpr int downKey = 80;  // Down, or 'P'

constexpr int frameMs = 50;
constexpr int scoreStep = 10;
constexpr int padStep = 3;
constexpr int padTopLimit = 0;
constexpr int padBottomLimit = 18;

}  // namespace

CGame::CGame()
{
    Run();
}

void CGame::Run()
{
    Init();
    while (lastKey != escKey) {
        Input();
        Update();
        Draw();
        Sleep(frameMs);
        Erase();
        PrintStatus();
    }
}

void CGame::Init()
{
    playerScore = 0;
    computerScore = 0;
    ballX = 15;
    ballY = 5;
    ballDX = 1;
    ballDY = 1;
    padX = 5;
    padY = 12;
    cpuPadX = 75;
    cpuPadY = 12;
    ShowIntro();
    SetColor(normalAttr);
    ClearScreen();
    DrawLine(6, 0, 74, 0, wallAttr);
    DrawLine(6, 22, 74, 22, wallAttr);
    DrawLine(6, 23, 74, 23, wallAttr);
    cheat = 1;
    ShowCheatStatus();
    PrintField(62, 22, fieldAttr, "%s", "<F1> Help");
}

void CGame::Input()
{
    if (!_kbhit())
        return;
    lastKey = _getch();
    RunCommand();
}

void CGame::RunCommand()
{
    switch (lastKey) {
    case tabKey:
        cheat = -cheat;
        ShowCheatStatus();
        break;
    case helpKey:
        ShowHelp();
        break;
    case upKey:
        padY -= padStep;
        if (padY < padTopLimit)
            padY = padTopLimit;
        break;
    case downKey:
        padY += padStep;
        if (padY > padBottomLimit)
            padY = padBottomLimit;
        break;
    default:
        break;  // lead codes, Esc, every other key and -1 (no input) do nothing here
    }
}

void CGame::Update()
{
    ballX += ballDX;
    ballY += ballDY;
    // The right side: the computer always returns the ball, after column 76.
    if (ballX > 75) {
        ballDX = -ballDX;
        computerScore += scoreStep;
    }
    // The top and bottom: the ball turns after reaching row 1 or row 21.
    if (ballY < 2 || ballY > 20)
        ballDY = -ballDY;
    hitTop = padY - 3;
    hitBottom = padY + 5;
    if (hitTop <= ballY && ballY <= hitBottom && ballX == padX) {
        ballDX = -ballDX;
        playerScore += scoreStep;
    }
    if (ballX > 57)
        cpuPadY = ballY;
    if (cheat > 0) {
        if (ballX < 25)
            padY = ballY;
        if (ballX > 21) {
            if (padY < 10)
                padY = 10;
            if (padY > 12)
                padY = 10;
        }
    }
    if (ballX < 5) {
        ShowMissed();
        ballX = 75;
        ballY = 15;
        computerScore += scoreStep;
    }
}

void CGame::Draw()
{
    DrawCell(static_cast<unsigned char>(ballX), static_cast<unsigned char>(ballY), normalAttr);
    DrawLine(padX, padY, padX, padY + 3, normalAttr);
    DrawLine(cpuPadX, cpuPadY, cpuPadX, cpuPadY + 3, normalAttr);
}

// The solid cells again in black on black: blank to the eye.
void CGame::Erase()
{
    DrawCell(static_cast<unsigned char>(ballX), static_cast<unsigned char>(ballY), eraseAttr);
    DrawLine(padX, padY, padX, padY + 3, eraseAttr);
    DrawLine(cpuPadX, cpuPadY, cpuPadX, cpuPadY + 3, eraseAttr);
}

// The fields are written over the old ones without blanking them first.
void CGame::PrintStatus()
{
    PrintField(7, 22, fieldAttr, "ball  X=%d,Y=%d ", ballX, ballY);
    PrintField(7, 23, fieldAttr, "pad   X=%d,Y=%d ", padX, padY);
    PrintField(32, 22, fieldAttr, "Your Score:       %d ", playerScore);
    PrintField(32, 23, alertAttr, "Computers Score:  %d ", computerScore);
}

// "cheat on  " is one character shorter than "cheat off  " and leaves its last one standing.
void CGame::ShowCheatStatus()
{
    PrintField(62, 23, alertAttr, "%s", cheat > 0 ? "cheat on  " : "cheat off  ");
}

template <typename... Values>
void CGame::PrintField(int x, int y, unsigned char attr, const char* format, Values... values)
{
    SetColor(attr);
    GotoXY(x, y);
    printf(format, values...);
    SetColor(normalAttr);
}

// clang-format off
void CGame::ShowIntro()
{
    ShowMessageBox("Player vs. Computer", {
        {15, 10, "The Cheat' pad will track  ball movement' is enabled"},
        {15, 11, "press <TAB> to enable or disable the cheat."},
        {15, 13, "press press space to continue"},
        {18, 14, ""},
        {18, 14, ""},
    });
}

void CGame::ShowHelp()
{
    ShowMessageBox("Bivo Game, Player vs Computer", {
        {18, 10, "Controls  "},
        {18, 11, "<LEFT>   move pad left"},
        {18, 12, "<RIGHT> move pad right"},
        {18, 13, "<TAB>  cheat mode ON/OFF"},
        {18, 15, "press any key to continue"},
    });
}

void CGame::ShowMissed()
{
    ShowMessageBox("You missed", {
        {18, 10, "  "},
        {18, 11, "The ball has missed the paddle"},
        {18, 12, "press press space to continue"},
        {18, 13, ""},
        {18, 14, ""},
    });
}
// clang-format on

// Every box: the red fill, the frame and title, the text lines, a wait for one key that becomes
// the last key and is not acted on, then its area (and the rows and columns beyond it down to
// row 20 and column 74) blanked again.
void CGame::ShowMessageBox(const char* title, const CBoxLine (&lines)[5])
{
    FillRect(10, 8, 70, 16, alertAttr);
    DrawBox(10, 8, 70, 16, title);
    for (const CBoxLine& line : lines) {
        GotoXY(line.x, line.y);
        _cprintf("%s", line.text);
    }
    lastKey = _getch();
    FillRect(10, 8, 75, 21, eraseAttr);
}
