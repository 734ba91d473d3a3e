// The key decoder on the sequences that the terminfo database gives the keys of common
// terminals, read with tput at test time.
#include "KeyDecoding.h"
#include "RequireTools.h"
#include "Shell.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CTerminfoKey {
    const char* capability;
    CCodes codes;
    bool required;  // every terminal listed has it
};

// The digit after kUP and kDN is the modifier, 5 for Ctrl and 3 for Alt; without a digit they are
// the shifted arrows, which give the same codes as the unshifted ones.
const CTerminfoKey terminfoKeys[] = {
    {"kcuu1", {224, 72}, true},  {"kcud1", {224, 80}, true},  {"kf1", {0, 59}, true},     {"kcub1", {224, 75}, true},
    {"kcuf1", {224, 77}, true},  {"kUP", {224, 72}, false},   {"kDN", {224, 80}, false},  {"kUP5", {224, 141}, false},
    {"kDN5", {224, 145}, false}, {"kUP3", {0, 152}, false},   {"kDN3", {0, 160}, false},  {"kf2", {0, 60}, false},
    {"kf5", {0, 63}, false},     {"khome", {224, 71}, false}, {"kend", {224, 79}, false}, {"kpp", {224, 73}, false},
    {"knp", {224, 81}, false},   {"kdch1", {224, 83}, false},
};

const char* const terminals[] = {"xterm", "xterm-256color", "screen", "tmux-256color", "linux", "rxvt-unicode", "vt220"};

}  // namespace

TEST(KeyDecoderTest, DecodesTheTerminfoKeysOfCommonTerminals)
{
    if (!RequireTools({"tput", "infocmp"}))
        return;
    for (const char* terminal : terminals) {
        // The output of infocmp is thrown away and ok is printed only if it succeeds, so an empty
        // result means no entry. That has to stop the test: below, a missing entry would look just
        // like a key the terminal lacks.
        ASSERT_FALSE(RunCommand(std::string("infocmp ") + terminal + " >/dev/null 2>&1 && echo ok").empty())
            << "no terminfo entry for " << terminal;
        for (const CTerminfoKey& key : terminfoKeys) {
            const std::string bytes = RunCommand(std::string("tput -T ") + terminal + " " + key.capability + " 2>/dev/null");
            // No bytes means the terminal lacks the key, which is a failure only for a key marked
            // required.
            if (bytes.empty()) {
                EXPECT_FALSE(key.required) << terminal << " has no " << key.capability;
                continue;
            }
            EXPECT_EQ(Decode(bytes), key.codes) << terminal << " " << key.capability;
        }
    }
}
