// Cases of a test's table as GoogleTest prints them where a test fails: by their names, whether
// a case is a plain one or made by a template as the page's tests make theirs, while any other
// value prints as it always has.
#include "CaseName.h"

#include <gtest/gtest.h>

namespace {

struct CPlainCase {
    const char* name;
    int value;
};

template <typename Case>
struct CMadeCase {
    std::string name;
    Case of;
};

TEST(CaseNameTest, ACaseIsPrintedByItsName)
{
    EXPECT_EQ(testing::PrintToString(CPlainCase{"chromium", 3}), "chromium");
    EXPECT_EQ(testing::PrintToString(CMadeCase<CPlainCase>{"firefox_Enter", {"Enter", 0}}), "firefox_Enter");
    EXPECT_EQ(testing::PrintToString(3), "3");
}

}  // namespace
