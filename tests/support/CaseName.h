#pragma once

#include <gtest/gtest.h>

#include <ostream>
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

// GoogleTest prints a case by its name too, where a test of the table fails ("where GetParam() =
// chromium"), not as the bytes of an object it has no printer for. Its printer calls PrintTo
// unqualified, and finds this one by argument-dependent lookup: the cases of each test file are
// in the file's unnamed namespace, which this one joins in every file that includes it. Being
// constrained, it wins over GoogleTest's own template for any case with a printable `name`.
namespace {

// A case of a table with a name to print.
template <typename Case>
concept NamedCase = requires(const Case& each, std::ostream& out)
{
    out << each.name;
};

template <NamedCase Case>
void PrintTo(const Case& each, std::ostream* out)
{
    *out << each.name;
}

}  // namespace
