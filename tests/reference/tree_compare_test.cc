#include "tests/reference/tree_compare.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vemra32 {
namespace {

using namespace std::string_view_literals;

int sign(int order) { return (order > 0) - (order < 0); }

std::string show(std::string_view a, std::string_view b) {
  return testing::PrintToString(std::string(a)) + " vs " + testing::PrintToString(std::string(b));
}

TEST(ComparePrefix, OnlyTheNewFieldLengthCounts) {
  struct Case {
    std::string_view newKey;
    std::string_view placedKey;
    std::int32_t length;
    int expected;
  };
  const Case cases[] = {
      {"abc:x", "xyz:y", 0, 0},  // an empty field equals anything
      {"", "abc", 0, 0},
      {"ab:rest", "abcd:rest", 2, 0},  // a proper prefix of the placed field
      {"abc:1", "abc:2", 3, 0},        // bytes after the field are not compared
      {"abcd:x", "ab:y", 4, 1},        // 'c' against the placed colon
      {"abAd:x", "ab:y", 4, 1},
      {"ab5:x", "ab:y", 3, -1},  // a digit sorts before the colon
      {"ab::x", "ab:y", 3, 0},
      {"abc", "ab", 3, 1},   // the placed key ends first
      {"ab", "abc", 3, -1},  // the new key ends first (possible after '+N')
      {"ab", "ab", 5, 0},    // both end at the same position
      {"\xe1:", "a:", 1, 1},
      {"a\0"
       "b:"sv,
       "a\0"
       "c:"sv,
       3, -1},
      {"a\0"sv, "a", 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(show(c.newKey, c.placedKey) + " length " + std::to_string(c.length));
    EXPECT_EQ(sign(comparePrefix(c.newKey, c.placedKey, c.length)), c.expected);
  }
}

TEST(CompareKeys, NumericBeforePasswordBeforeBytes) {
  struct Case {
    Settings settings;
    std::string_view newKey;
    std::string_view placedKey;
    std::int32_t length;
    int expected;
  };
  const Settings numeric{.numericKeys = 1};
  const Settings password{.passwordKeys = 1};
  const Settings both{.numericKeys = 1, .passwordKeys = 1};
  const Case cases[] = {
      {{}, "ab:", "abcd:", 2, -1},  // the length plays no part in byte order
      {{}, "10", "9", 0, -1},
      {password, "ab:", "abcd:", 2, 0},
      {password, "10", "9", 0, 0},
      {numeric, "10", "9", 0, 1},
      {numeric, "007", "7", 0, 0},
      {numeric, "abc", "-3", 0, 1},  // no digits counts as 0
      {numeric, "abc", "0", 0, 0},
      {numeric, " 7x", "abc", 0, 1},
      {numeric, "99999999999", "2147483647", 0, 0},
      {numeric, "-2147483648", "2147483647", 0, -1},
      {numeric, "-99999999999", "-2147483648", 0, 0},
      {both, "10:x", "9:y", 0, 1},  // numeric wins over the prefix rule
      {both, "5:a", "5:b", 1, 0},
      {both, "1:", "12:", 1, -1},  // the prefix rule would say equal
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(show(c.newKey, c.placedKey) + " numeric " +
                 std::to_string(c.settings.numericKeys) + " password " +
                 std::to_string(c.settings.passwordKeys));
    EXPECT_EQ(sign(compareKeys(c.settings, c.newKey, c.placedKey, c.length)), c.expected);
  }
}

}  // namespace
}  // namespace vemra32
