/*
 * Checks number reading, field skipping, password key location and the DOS path filter against
 * tables of inputs with their expected results. One table of numbers serves both parseNumber and
 * parseNumberWithin; a second test then compares the two over generated keys, so that comparison
 * is worth only as much as the table's hold on parseNumber. The functions that return a key are
 * checked twice, for its bytes and, through isTailOf, for its place in the line. The tests share
 * nothing but constants and can run in any order.
 */
#include "records/key_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace vemra32 {
namespace {

using namespace std::string_view_literals;

// The ends of the range that parseNumber clamps to. The magnitude of Min is one more than Max, so
// "2147483648" is clamped while "-2147483648" is read exactly.
constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();

// A result that must be a view of the tail of `whole`.
testing::AssertionResult isTailOf(std::string_view part, std::string_view whole) {
  // Compares addresses, not bytes: a copy of the right text fails, and so does an empty view that
  // does not point at the end of the line. Callers rely on this, as entryOfKey takes the key's
  // offset by subtracting the line's data pointer from the key's.
  if (part.data() + part.size() == whole.data() + whole.size() && part.data() >= whole.data()) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "not a tail view of the input";
}

struct NumberCase {
  std::string_view text;
  std::int32_t expected;
};

// Rows with a NUL need the sv suffix: built from a plain literal, the view would end at the NUL
// and "12\0" "34" would test just "12". The literals are split after an escape because a following
// digit would be read as part of it.
const NumberCase NumberCases[] = {
    {"", 0},
    {"abc", 0},
    {"42", 42},
    {"007", 7},
    {" 7x", 7},
    {"12 34", 12},
    {"\t\n\v\f\r 19", 19},  // exactly the C white space set
    {"\x85"
     "5",
     0},  // other bytes are not white space
    {"\xa0"
     "5",
     0},
    {"+7", 7},
    {"-7", -7},
    {"-0", 0},
    {"+-5", 0},  // one sign only
    {"-+5", 0},
    {"- 5", 0},
    {"0x10", 0},
    {"2147483647", Max},
    {"2147483648", Max},
    {"99999999999", Max},  // eleven nines
    {"+99999999999999999999999999999999999999", Max},
    {"-2147483648", Min},
    {"-2147483649", Min},
    {"-99999999999", Min},
    {"00000000000000000000002147483647", Max},
    {"-00000000000000000000000000000012", -12},
    {"12\0"
     "34"sv,
     12},  // a NUL ends the number
    {"\0"
     "5"sv,
     0},  // and is not white space
    {"-\0"
     "5"sv,
     0},
    {"123456789012345", Max},  // digits up to and beyond the first 16 bytes
    {"1234567890123456", Max},
    {"000000000000042", 42},
    {"0000000000000042", 42},
    {"-00000000000042", -42},
    {"-000000000000042", -42},
    {"               7", 7},  // white space up to and beyond the first 16 bytes
    {"                7", 7},
    {"              -7", -7},
    {"               -7", -7},
    {"              +", 0},
    {"  -2147483648x", Min},
    {"-2147483647", Min + 1},
    {"4294967296", Max},
    {"-4294967296", Min},
    {"12345678", 12345678},  // digits on both sides of the eighth byte
    {"123456789", 123456789},
    {"-99999999", -99999999},
    {" +1000000000", 1000000000},
    {"\t-2000000001x", -2000000001},
};

TEST(ParseNumber, WhiteSpaceSignDigitsAndClamping) {
  for (const NumberCase& c : NumberCases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(parseNumber(c.text), c.expected);
  }
}

// Readable bytes around the key that would change the number if they were
// taken for part of it.
constexpr std::string_view Trailers[] = {"", "9", "99999999999999999999", "  12", "-5"};
// Ends in a minus sign so that reading even one byte too early shows. For the key "42" followed by
// the trailer "9", starting a byte early would give -42 and running a byte late would give 429.
constexpr std::string_view Leader = "99999999999999999-";

TEST(ParseNumberWithin, SameNumbersWhateverFollowsTheKey) {
  for (const NumberCase& c : NumberCases) {
    for (std::string_view trailer : Trailers) {
      const std::string bytes = std::string(Leader) + std::string(c.text) + std::string(trailer);
      // The key is a view into the middle of `bytes`, not a string of its own, so the leader and
      // the trailer really are its neighbours in memory.
      const std::string_view key(bytes.data() + Leader.size(), c.text.size());
      SCOPED_TRACE(testing::PrintToString(bytes) + " key of " + std::to_string(key.size()));
      EXPECT_EQ(parseNumberWithin(key, bytes), c.expected);
      // Too few readable bytes around the key.
      EXPECT_EQ(parseNumberWithin(key, key), c.expected);
    }
  }
}

// Every way white space, a sign and digits can meet the first 16 bytes:
// each key cut at every length, with digits before and after it that must
// not count.
TEST(ParseNumberWithin, AgreesWithParseNumberAroundTheWindowEdges) {
  // The long runs grow by one space at a time, which moves the sign and the first digit across the
  // end of the first 16 bytes.
  const std::string_view spaces[] = {"",
                                     " ",
                                     "\t",
                                     "\r\n\v\f",
                                     "       ",
                                     "             ",
                                     "              ",
                                     "               ",
                                     "                "};
  const std::string_view signs[] = {"", "+", "-", "--", "x"};
  // With a minus sign, 2147483648 is exactly Min; without one it is one too big and clamps to Max.
  // The runs with leading zeros give a small value many digits, so a digit count alone cannot
  // decide on clamping.
  const std::string_view digitRuns[] = {"",
                                        "0",
                                        "7",
                                        "42",
                                        "2147483647",
                                        "2147483648",
                                        "0000000002147483648",
                                        "999999999999999",
                                        "9999999999999999",
                                        "123456789012345678901",
                                        "00000000000000000000001"};
  // The colon is the byte right after '9', and 0x80 is negative where char is signed, so both
  // catch a careless digit test.
  const std::string_view ends[] = {"", "x", " 5", "\x80", ":"};
  for (std::string_view space : spaces) {
    for (std::string_view sign : signs) {
      for (std::string_view run : digitRuns) {
        for (std::string_view end : ends) {
          const std::string line =
              std::string(space) + std::string(sign) + std::string(run) + std::string(end);
          const std::string bytes = std::string(Leader) + line + "123456789012345678";
          // Includes size 0 and the whole line. The line " 42x" gives the keys "", " ", " 4", "
          // 42" and " 42x", which read as 0, 0, 4, 42 and 42.
          for (std::size_t size = 0; size <= line.size(); ++size) {
            const std::string_view key(bytes.data() + Leader.size(), size);
            SCOPED_TRACE(testing::PrintToString(std::string(key)));
            // ASSERT ends the test at the first mismatch; a single fault could otherwise be
            // reported for thousands of keys.
            ASSERT_EQ(parseNumberWithin(key, bytes), parseNumber(key));
          }
        }
      }
    }
  }
}

TEST(SkipKeyFields, KeyStartsAtTheNextWordAndRunsToTheEnd) {
  struct Case {
    std::string_view line;
    std::int32_t fields;
    std::string_view expected;
  };
  // Skipping one field passes the leading blanks, the word and the blanks after it, hence "beta
  // gamma"; skipping none keeps even the leading blanks. Max must stop at the end of the line, and
  // Min must count as nothing to skip.
  const Case cases[] = {
      {"  alpha   beta gamma", 0, "  alpha   beta gamma"},  // leading blanks stay
      {"  alpha   beta gamma", 1, "beta gamma"},
      {"  alpha   beta gamma", 2, "gamma"},
      {"  alpha   beta gamma", 3, ""},
      {"a b c", 3, ""},  // three words, '+3': empty key
      {"a b c   ", 2, "c   "},
      {"a b c   ", 3, ""},
      {"a b", -1, "a b"},
      {"a b", Min, "a b"},
      {"a b", Max, ""},
      {"", 5, ""},
      {"   ", 1, ""},
      {"M\x84ller x", 1, "ller x"},  // bytes 0x80-0xFF separate words
      {"a\xff"
       "b\x80"
       "c",
       2, "c"},
      {"a\x7f"
       "b c",
       1, "c"},  // 0x7F is a word byte
      {"!~ z", 1, "z"},
      {"a\x01"
       "b",
       1, "b"},
      {"a\tb\nc", 2, "c"},
      {"a\0b c"sv, 1, "b c"},  // NUL counts as a blank
      {"\0\0a b"sv, 1, "b"},
      {"a\0\0"sv, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.line)) + " +" + std::to_string(c.fields));
    std::string_view key = skipKeyFields(c.line, c.fields);
    EXPECT_EQ(key, c.expected);
    // Matters most for the empty keys, which compare equal wherever they point.
    EXPECT_TRUE(isTailOf(key, c.line));
  }
}

TEST(LocatePasswordKey, KeyAfterTheFirstColonLengthToTheNext) {
  struct Case {
    std::string_view line;
    std::string_view key;
    std::int32_t length;
  };
  // The length leaves out the closing colon. In "user::1000:100::/home/user:" the key starts at
  // the second colon, so its field is empty though the key is not.
  const Case cases[] = {
      {"root:Ab3dEfG:0:0:root:/root:/bin/sh", "Ab3dEfG:0:0:root:/root:/bin/sh", 7},
      {"user::1000:100::/home/user:", ":1000:100::/home/user:", 0},
      {"user:", "", 0},
      {"no colon at all", "", 0},
      {":x:rest", "x:rest", 1},
      {"a:bc", "bc", 2},
      {"::", ":", 0},
      {"u:p\0q:r"sv, "p\0q:r"sv, 3},  // NUL is an ordinary byte of the field
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.line)));
    PasswordKey located = locatePasswordKey(c.line);
    EXPECT_EQ(located.key, c.key);
    EXPECT_EQ(located.fieldLength, c.length);
    EXPECT_TRUE(isTailOf(located.key, c.line));
  }
}

TEST(LocateKey, PasswordFieldFirstThenFieldSkipping) {
  struct Case {
    Settings settings;
    std::string_view line;
    std::string_view key;
    std::int32_t length;
  };
  const Settings password{.passwordKeys = 1};
  const Settings passwordSkip{.skipFields = 1, .passwordKeys = 1};
  // The order of the two steps shows in "u:ab cd:x y": the password step leaves "ab cd:x y" with
  // length 5, then the skip leaves "cd:x y". Skipping first would end at "x y" with length 3. A
  // colon is a word byte, so "pw:x" is skipped as one word.
  const Case cases[] = {
      {{}, "  whole line", "  whole line", 0},
      {{.skipFields = 1}, "user:ab cd:x", "cd:x", 0},
      {password, "u:abc:d e", "abc:d e", 3},
      // '+1' moves the key a word on; the length stays that of the whole field.
      {passwordSkip, "u:ab cd:x y", "cd:x y", 5},
      {passwordSkip, "name with blanks:pw:x y", "y", 2},
      {passwordSkip, "u:pw", "", 2},
      {{.skipFields = Max, .passwordKeys = 1}, "u:abcdef:1 2 3", "", 6},
      {{.numericKeys = 1, .passwordKeys = 1}, "u:42:x", "42:x", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.line)));
    KeyLocation located = locateKey(c.line, c.settings);
    EXPECT_EQ(located.key, c.key);
    EXPECT_TRUE(isTailOf(located.key, c.line));
    // Rows without passwordKeys carry a 0 that is not compared.
    if (c.settings.passwordKeys) {
      EXPECT_EQ(located.passwordKeyLength, c.length);
    }
  }
}

TEST(ContainsDosPath, ColonFollowedByBackslashAnywhere) {
  struct Case {
    std::string_view line;
    bool expected;
  };
  // The two bytes must be adjacent and in this order. A match may be the last two bytes, a lone
  // final colon is none, and the search must go on past a NUL.
  const Case cases[] = {
      {"C:\\DOS\\FORMAT.COM  infected by X", true},
      {"see a:\\x", true},
      {"ends in :\\", true},
      {":\\", true},
      {"nul\0 then c:\\"sv, true},
      {"Stoned", false},
      {"", false},
      {":", false},
      {"\\:", false},
      {": \\", false},
      {":/unix/path", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.line)));
    EXPECT_EQ(containsDosPath(c.line), c.expected);
  }
}

}  // namespace
}  // namespace vemra32
