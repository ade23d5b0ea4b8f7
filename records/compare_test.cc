#include "records/compare.h"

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

TEST(CompareBytes, UnsignedByteOrderWithProperPrefixFirst) {
  struct Case {
    std::string_view a;
    std::string_view b;
    int expected;
  };
  const Case cases[] = {
      {"", "", 0},
      {"abc", "abc", 0},
      {"a", "b", -1},
      {"", "a", -1},      // the empty key sorts first
      {"ab", "abc", -1},  // a proper prefix is the smaller
      {"abd", "abc", 1},
      {"B", "a", -1},    // no case folding
      {"\xe1", "z", 1},  // high bytes sort after the letters
      {"\xe1", "Z", 1},
      {"\x80", "\x7f", 1},
      {"\xff", "\x80", 1},
      {"a", "a\0"sv, -1},  // NUL is a byte of the key, not its end
      {"a\0"sv, "a\x01", -1},
      {"a\0"
       "z"sv,
       "a", 1},
      {"a\0"
       "b"sv,
       "a\0"
       "c"sv,
       -1},
      {"\0"sv, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(show(c.a, c.b));
    EXPECT_EQ(sign(compareBytes(c.a, c.b)), c.expected);
    EXPECT_EQ(sign(compareBytes(c.b, c.a)), -c.expected);
  }
}

// Wherever the keys do agree in what it skips, compareBytesAfter gives the
// order of the whole keys.
TEST(CompareBytesAfter, SkippingAnAgreedPrefixKeepsTheOrder) {
  const std::string_view keys[] = {
      "",          "a",         "ab",        "abc",          "abd",
      "abcdefgh",  "abcdefghi", "abcdefghj", "abcdefgh\0"sv, "abcdefgh\xff",
      "abc\0\0"sv, "abc\0"sv,   "b",
  };
  for (std::string_view a : keys) {
    for (std::string_view b : keys) {
      for (std::size_t known = 0; known <= 10; ++known) {
        std::size_t agreed = std::min({known, a.size(), b.size()});
        if (a.substr(0, agreed) != b.substr(0, agreed)) continue;
        SCOPED_TRACE(show(a, b) + " after " + std::to_string(known));
        EXPECT_EQ(sign(compareBytesAfter(a, b, known)), sign(compareBytes(a, b)));
      }
    }
  }
}

}  // namespace
}  // namespace vemra32
