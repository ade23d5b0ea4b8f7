#include "records/sort_entry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace vemra32 {
namespace {

using namespace std::string_literals;

// The same numbers on every machine, whatever its byte order: the fast path
// of little-endian machines swaps the bytes it loads, big-endian ones take
// them as they are.
TEST(ByteHead, IsTheFirstEightKeyBytesAsABigEndianNumberZeroPadded) {
  const struct {
    std::string key;
    std::uint64_t head;
  } cases[] = {
      {""s, 0},
      {"a"s, 0x6100000000000000},
      {"\xff\x01"s, 0xff01000000000000},
      {"abcdefg"s, 0x6162636465666700},
      {"abcdefgh"s, 0x6162636465666768},
      {"abcdefghij"s, 0x6162636465666768},
      {"\0\0\0\0\0\0\0\x01\xff"s, 1},
      {"\x80\0\0\0\0\0\0\0"s, 0x8000000000000000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(byteHead(c.key), c.head) << testing::PrintToString(c.key);
    EXPECT_EQ(byteHeadWithin(c.key, c.key.data() + c.key.size()), c.head)
        << testing::PrintToString(c.key);
  }
}

// A short key is read with the bytes after it; those must not show in its
// head, whatever they are, and a key near the end of the text is read alone.
TEST(ByteHeadWithin, IsTheHeadOfTheKeyAloneWhateverFollowsIt) {
  const std::string text = "\xff\x80zz\0\0abcdefghij\0\xfe"s;
  for (std::size_t begin = 0; begin < text.size(); ++begin) {
    for (std::size_t length = 0; begin + length <= text.size() && length <= 10; ++length) {
      std::string_view key(text.data() + begin, length);
      EXPECT_EQ(byteHeadWithin(key, text.data() + text.size()), byteHead(key))
          << "key at " << begin << ", " << length << " bytes";
    }
  }
}

}  // namespace
}  // namespace vemra32
