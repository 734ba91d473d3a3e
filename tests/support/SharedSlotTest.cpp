// The slots that processes share to bound how many run something at once: each holder has a
// slot of its own, one more waits and gives up at its deadline while all are held, and a slot
// let go of, by its holder or by the end of a process that held it, is taken again.
#include "CScratchDirectory.h"
#include "CSharedSlot.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

class SharedSlotTest : public testing::Test {
protected:
    CScratchDirectory scratch{"slots"};
    const std::string folder = scratch.Path() + "/slots";
};

TEST_F(SharedSlotTest, EachHolderHasItsOwnAndOneMoreWaitsUntilOneIsLetGo)
{
    std::vector<std::unique_ptr<CSharedSlot>> held;
    std::set<unsigned> indices;
    for (int holder = 0; holder < 3; ++holder) {
        held.push_back(std::make_unique<CSharedSlot>(folder, 3, 0ms));
        indices.insert(held.back()->Index());
    }
    EXPECT_EQ(indices, (std::set<unsigned>{0, 1, 2}));

    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(CSharedSlot(folder, 3, 200ms), std::runtime_error);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);

    held.erase(held.begin() + 1);
    EXPECT_EQ(CSharedSlot(folder, 3, 0ms).Index(), 1u);
}

TEST_F(SharedSlotTest, TheSlotOfAProcessThatEndedIsFreeAgain)
{
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        // Holds the only slot until it is killed.
        CSharedSlot slot(folder, 1, 0ms);
        [[maybe_unused]] const ssize_t written = write(ready[1], "x", 1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    EXPECT_THROW(CSharedSlot(folder, 1, 0ms), std::runtime_error);

    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_NO_THROW(CSharedSlot(folder, 1, 0ms));
}

}  // namespace
