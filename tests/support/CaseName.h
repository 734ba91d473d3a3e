#pragma once

#include <gtest/gtest.h>

#include <string>

// Names each case of a parameterised test's table by the case's own `name` field, which holds
// only letters, digits and underscores, as GoogleTest's names must:
//   INSTANTIATE_TEST_SUITE_P(Pty, HangUp, testing::ValuesIn(hangUps), CaseName<CHangUp>);
// ctest lists the tests under these names alone (gtest_discover_tests with NO_PRETTY_VALUES), so
// that they are the same in every build.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}
