// The arm64 build, linked statically and run under qemu-aarch64, sends a terminal the same bytes
// as this build for the same keys. The game's frames are the same every time; only the frame in
// which a key typed during play is read depends on timing. So the keys are typed while a box
// waits, where they act in a known frame, and the one key typed during play, the last, ends the
// game: the two runs must agree byte for byte up to the frames the later one showed first.
#include "CPtyProcess.h"
#include "CVtScreen.h"
#include "GameScreen.h"
#include "PollUntil.h"
#include "RequireTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A status both sides reach after the ball has been returned once by each: the cheat mode
// plays for the player.
bool BothHaveReturned(const CStatus& status)
{
    return status.playerScore >= 10 && status.computerScore >= 10;
}

bool Shows(const CPtyProcess& game, const CBox& box)
{
    return ShownBox(game.Screen()) == &box;
}

TEST(CrossBuild, TheArm64BuildUnderQemuSendsTheBytesThisBuildSends)
{
    if (!RequireTools({"qemu-aarch64"}) ||
        !RequireFiles({PADDLE_ARM64_BINARY}, "cmake --preset static-arm64 && cmake --build --preset static-arm64"))
        return;
    CPtyProcess native({PADDLE_BINARY}, {});
    CPtyProcess arm64({"qemu-aarch64", PADDLE_ARM64_BINARY}, {});
    const std::vector<CPtyProcess*> games{&native, &arm64};
    auto typeInEach = [&](const std::string& bytes) {
        for (CPtyProcess* game : games)
            game->Type(bytes);
    };
    auto waitInEach = [&](const std::function<bool(const CPtyProcess&)>& shown, const char* what) {
        for (CPtyProcess* game : games)
            if (!PollUntil([&] { return shown(*game); }, 20s))
                return testing::AssertionFailure()
                       << (game == &native ? "this build" : "the arm64 build") << " never showed " << what << ":\n"
                       << game->Screen().Picture();
        return testing::AssertionSuccess();
    };

    ASSERT_TRUE(waitInEach([](const CPtyProcess& game) { return Shows(game, introBox); }, "the introduction box"));
    // F1's lead code closes the box, its own code opens the help box in the first frame.
    typeInEach("\x1bOP");
    ASSERT_TRUE(waitInEach([](const CPtyProcess& game) { return Shows(game, helpBox); }, "the help box"));
    // Down's lead code closes the help box, its own code is read in the next frame.
    typeInEach("\x1b[B");
    ASSERT_TRUE(
        waitInEach([](const CPtyProcess& game) { return BothHaveReturned(ReadStatus(game.Screen())); }, "a return by each side"));
    typeInEach("\x1b");
    EXPECT_EQ(native.Wait(), 0);
    EXPECT_EQ(arm64.Wait(), 0);

    const std::string nativeOutput = native.Output();
    const std::string arm64Output = arm64.Output();
    const std::size_t common = static_cast<std::size_t>(
        std::mismatch(nativeOutput.begin(), nativeOutput.end(), arm64Output.begin(), arm64Output.end()).first -
        nativeOutput.begin());
    CVtScreen shared(80, 25);
    shared.Feed(std::string_view(nativeOutput).substr(0, common));
    if (!BothHaveReturned(ReadStatus(shared))) {
        ADD_FAILURE() << "the two builds part at byte " << common << ", before a return by each side, after:\n"
                      << shared.Picture();
        EXPECT_EQ(nativeOutput.substr(common, 80), arm64Output.substr(common, 80)) << "what each sends from there";
    }
}

}  // namespace
