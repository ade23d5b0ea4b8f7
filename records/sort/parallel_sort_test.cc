#include "records/sort/parallel_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

namespace vemra32 {
namespace {

// Distinct keys in random order: every split (3 and 5 pieces merge runs of
// unequal length, the shorter one on either side) must give std::sort's order.
TEST(ParallelSort, SameOrderAsOneThreadForEveryNumberOfPieces) {
  std::mt19937_64 random(11);
  for (std::size_t count : {std::size_t{1000}, std::size_t{150'001}}) {
    std::vector<std::uint64_t> keys(count);
    std::iota(keys.begin(), keys.end(), 0);
    std::shuffle(keys.begin(), keys.end(), random);
    std::vector<std::uint64_t> expected = keys;
    std::sort(expected.begin(), expected.end());
    for (std::size_t threads : {1, 2, 3, 5, 8}) {
      std::vector<std::uint64_t> sorted = keys;
      parallelSort(ThreadBudget::fixed(threads), sorted.begin(), sorted.end(),
                   [](std::uint64_t a, std::uint64_t b) { return a < b; });
      EXPECT_TRUE(sorted == expected) << count << " items, " << threads << " threads";
    }
  }
}

}  // namespace
}  // namespace vemra32
