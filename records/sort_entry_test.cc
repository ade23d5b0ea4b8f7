#include "records/sort_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vemra32 {
namespace {

using namespace std::string_literals;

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
