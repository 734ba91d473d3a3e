#pragma once

#include "console/CConsole.h"

// One game of ball and paddle, the player's pad on the left against the computer's on the
// right. Constructing the object plays the whole game, from the introduction box to Esc.
class CGame : public CConsole {
public:
    CGame();

    void Run();
    void Init();
    void Input();
    void Update();
    void Draw();
    void Erase();
    void PrintStatus();
    void ShowCheatStatus();
    void ShowIntro();
    void ShowHelp();
    void ShowMissed();

private:
    struct CBoxLine {
        int x;
        int y;
        const char* text;
    };

    void RunCommand();
    void ShowMessageBox(const char* title, const CBoxLine (&lines)[5]);
    template <typename... Values>
    void PrintField(int x, int y, unsigned char attr, const char* format, Values... values);

    int ballX = 0;
    int ballY = 0;
    int ballDX = 0;
    int ballDY = 0;
    int padX = 0;
    int padY = 0;    // the pad covers rows padY to padY + 3
    int hitTop = 0;  // the rows on which the player's pad returns the ball
    int hitBottom = 0;
    int cpuPadX = 0;
    int cpuPadY = 0;
    int lastKey = 0;  // the last key code read, by Input or by a message box
    int cheat = 0;    // +1: the cheat mode moves the player's pad; -1: off
    int playerScore = 0;
    int computerScore = 0;
};
