#include "platform/prefault.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/os.h"
#include "platform/raw_vector.h"

namespace vemra32 {
namespace {

unsigned char patternAt(std::size_t i) { return static_cast<unsigned char>(i * 131 + 7); }

// A block of several requests' worth, and cuts of it, whole or at odd places.
constexpr std::size_t Size = 5 * PageRequestBytes + 12345;
struct Cut {
  std::size_t begin;
  std::size_t size;
};
const std::vector<Cut> cuts = {{0, Size},
                               {1, Size - 1},
                               {4097, 3 * PageRequestBytes + 5},
                               {100, PageRequestBytes - 1},
                               {0, 0}};

// Prefaulting a block that already holds bytes, whole or cut at odd places,
// leaves every byte as it was, on one thread and on several.
TEST(Prefault, KeepsEveryByteOfTheBlock) {
  RawVector<unsigned char> block(Size);
  for (std::size_t i = 0; i < Size; ++i) block[i] = patternAt(i);
  for (std::size_t threads : {1, 3, 8}) {
    for (const Cut& cut : cuts) {
      prefault(ThreadBudget::fixed(threads), block.data() + cut.begin, cut.size);
      for (std::size_t i = 0; i < Size; ++i) {
        ASSERT_EQ(block[i], patternAt(i))
            << "byte " << i << " after " << cut.begin << "+" << cut.size << " on " << threads;
      }
    }
  }
}

// Giving a block's pages back loses the bytes of the whole pages inside the
// cut, and no others: the partial pages at its ends and the bytes around it
// stay, and the block can be written and read again afterwards.
TEST(Discard, LosesOnlyTheWholePagesInsideTheCut) {
  const std::size_t page = os::pageSize();
  for (std::size_t threads : {1, 3, 8}) {
    for (const Cut& cut : cuts) {
      RawVector<unsigned char> block(Size);
      for (std::size_t i = 0; i < Size; ++i) block[i] = patternAt(i);
      discard(ThreadBudget::fixed(threads), block.data() + cut.begin, cut.size);
      const auto address = reinterpret_cast<std::uintptr_t>(block.data());
      const std::uintptr_t pagesBegin = (address + cut.begin + page - 1) / page * page - address;
      const std::uintptr_t pagesEnd = (address + cut.begin + cut.size) / page * page - address;
      for (std::size_t i = 0; i < Size; ++i) {
        if (i >= pagesBegin && i < pagesEnd) continue;
        ASSERT_EQ(block[i], patternAt(i))
            << "byte " << i << " after " << cut.begin << "+" << cut.size << " on " << threads;
      }
      for (std::size_t i = 0; i < Size; ++i) block[i] = static_cast<unsigned char>(~patternAt(i));
      for (std::size_t i = 0; i < Size; ++i) {
        ASSERT_EQ(block[i], static_cast<unsigned char>(~patternAt(i))) << "byte " << i;
      }
    }
  }
}

}  // namespace
}  // namespace vemra32
