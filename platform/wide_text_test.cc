#include "platform/wide_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vemra32 {
namespace {

std::string hex(std::u16string_view text) {
  std::string shown;
  for (char16_t unit : text) shown += ::testing::PrintToString(static_cast<unsigned>(unit)) + " ";
  return shown;
}

// Names as Windows gives them, and the UTF-8 the program carries: both ways
// give back the same name, lone surrogates included.
TEST(WideText, NamesRoundTripBetweenUtf16AndUtf8) {
  struct Case {
    std::u16string utf16;
    std::string utf8;
  };
  const Case cases[] = {
      {u"data.txt", "data.txt"},
      {u"", ""},
      {u"Gr\u00F6\u00DFe",
       "Gr\xC3\xB6\xC3\x9F"
       "e"},
      {u"\u043E\u0442\u0447\u0451\u0442", "\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82"},
      {u"\u62A5\u544A", "\xE6\x8A\xA5\xE5\x91\x8A"},
      {u"\uFFFF\u0800\u07FF\u0080", "\xEF\xBF\xBF\xE0\xA0\x80\xDF\xBF\xC2\x80"},
      {u"x\U0001F600", "x\xF0\x9F\x98\x80"},          // a pair: one code point
      {u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},            // the last one
      {{0xD800, u'x'}, "\xED\xA0\x80x"},              // a lone high surrogate
      {{u'a', 0xDC00}, "a\xED\xB0\x80"},              // a lone low one, at the end
      {{0xDC00, 0xD800}, "\xED\xB0\x80\xED\xA0\x80"}  // a pair the wrong way round
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(hex(c.utf16));
    EXPECT_EQ(utf8FromUtf16(c.utf16), c.utf8);
    EXPECT_EQ(hex(utf16FromUtf8(c.utf8)), hex(c.utf16));
  }
}

TEST(WideText, BrokenUtf8BecomesOneReplacementPerByte) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
  };
  const Case cases[] = {
      {"a\xFF"
       "b",
       u"a\uFFFDb"},
      {"\x80", u"\uFFFD"},                                // a continuation byte alone
      {"a\xC3", u"a\uFFFD"},                              // cut off at the end
      {"\xE2\x82", u"\uFFFD\uFFFD"},                      // cut off: each byte
      {"\xC3x", u"\uFFFDx"},                              // cut off by an ASCII byte
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong '/'
      {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},            // overlong '/' in three bytes
      {"\xF0\x82\x82\xAC", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // overlong in four
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xF5\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.utf8));
    EXPECT_EQ(hex(utf16FromUtf8(c.utf8)), hex(c.utf16));
  }
}

TEST(WideText, WellFormedUtf8ReplacesLoneSurrogatesAndBrokenBytesOnly) {
  EXPECT_EQ(wellFormedUtf8("Gr\xC3\xB6\xC3\x9F"
                           "e x\xF0\x9F\x98\x80"),
            "Gr\xC3\xB6\xC3\x9F"
            "e x\xF0\x9F\x98\x80");
  EXPECT_EQ(wellFormedUtf8("\xED\xA0\x80x\xED\xB0\x80"), "\xEF\xBF\xBDx\xEF\xBF\xBD");
  EXPECT_EQ(wellFormedUtf8("a\xFF"), "a\xEF\xBF\xBD");
  EXPECT_EQ(wellFormedUtf8(""), "");
}

}  // namespace
}  // namespace vemra32
