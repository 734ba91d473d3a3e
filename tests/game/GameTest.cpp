#include "GameRun.h"

#include <gtest/gtest.h>

TEST(GameTest, Smoke)
{
    CVirtualTerminal terminal;
    terminal.Type(0, " ");
    terminal.Type(500, "\x1b");
    EXPECT_TRUE(PlayGame(terminal));
    for (int y = 0; y < 25; ++y)
        printf("%s\n", terminal.Screen().Row(y).c_str());
    printf("frames %zu\n", terminal.Frames().size());
    for (auto& f : terminal.Frames()) printf("%lld %zu %d mism=%d\n", f.at, f.bytes.size(), f.writes, f.mismatches);
}
