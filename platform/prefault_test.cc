#include "platform/prefault.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "platform/raw_vector.h"

namespace vemra32 {
namespace {

// Prefaulting a block that already holds bytes, whole or cut at odd places,
// leaves every byte as it was, on one thread and on several.
TEST(Prefault, KeepsEveryByteOfTheBlock) {
  constexpr std::size_t Size = 5 * PrefaultBytes + 12345;
  RawVector<unsigned char> block(Size);
  for (std::size_t i = 0; i < Size; ++i) block[i] = static_cast<unsigned char>(i * 131 + 7);
  struct Cut {
    std::size_t begin;
    std::size_t size;
  };
  const std::vector<Cut> cuts = {
      {0, Size}, {1, Size - 1}, {4097, 3 * PrefaultBytes + 5}, {100, PrefaultBytes - 1}, {0, 0}};
  for (std::size_t threads : {1, 3, 8}) {
    for (const Cut& cut : cuts) {
      prefault(ThreadBudget::fixed(threads), block.data() + cut.begin, cut.size);
      for (std::size_t i = 0; i < Size; ++i) {
        ASSERT_EQ(block[i], static_cast<unsigned char>(i * 131 + 7))
            << "byte " << i << " after " << cut.begin << "+" << cut.size << " on " << threads;
      }
    }
  }
}

}  // namespace
}  // namespace vemra32
