#include "input/text_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

namespace vemra32 {
namespace {

unsigned char patternAt(std::size_t i) { return static_cast<unsigned char>(i * 131 + i / 4099); }

// A store fed the way a pipe feeds it grows many times and keeps every byte
// it holds.
TEST(TextStore, GrowsManyTimesKeepingItsBytes) {
  constexpr std::size_t Piece = std::size_t{3} << 20;
  constexpr std::size_t Total = (std::size_t{64} << 20) + 2 * Piece + 777;
  TextStore store;
  while (store.size() < Total) {
    const std::size_t wanted = std::min(Piece, Total - store.size());
    ASSERT_TRUE(store.reserveMore(wanted)) << "at " << store.size();
    ASSERT_GE(store.room(), wanted);
    char* end = store.end();
    for (std::size_t i = 0; i < wanted; ++i)
      end[i] = static_cast<char>(patternAt(store.size() + i));
    store.commit(wanted);
  }
  ASSERT_EQ(store.size(), Total);
  for (std::size_t i = 0; i < Total; ++i) {
    ASSERT_EQ(static_cast<unsigned char>(store.data()[i]), patternAt(i)) << "byte " << i;
  }
}

}  // namespace
}  // namespace vemra32
