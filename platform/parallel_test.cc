/*
 * Checks how a range is cut into near-equal parts, and how the output of many parts is joined into
 * one array, by comparing that array with one built in a plain serial loop under budgets of one
 * and four threads.
 */
#include "platform/parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace vemra32 {
namespace {

TEST(EvenSplit, PartsCoverTheRangeInOrderAndDifferByAtMostOne) {
  for (std::size_t count : {0, 1, 7, 64, 1000}) {
    for (std::size_t parts : {1, 2, 3, 7, 64}) {
      EvenSplit split{count, parts};
      EXPECT_EQ(split.begin(0), 0u);
      EXPECT_EQ(split.end(parts - 1), count);
      std::size_t smallest = count, largest = 0;
      for (std::size_t part = 0; part < parts; ++part) {
        // Neighbouring ranges meet because end(p) is begin(p + 1). With more parts than items some
        // are empty: 7 in 64 gives seven ranges of one, then 57 of none.
        EXPECT_LE(split.begin(part), split.end(part));
        smallest = std::min(smallest, split.end(part) - split.begin(part));
        largest = std::max(largest, split.end(part) - split.begin(part));
      }
      EXPECT_LE(largest - smallest, 1u) << count << " in " << parts;
    }
  }
}

// Every part makes as many items as its number, each telling its part and
// place; the result must be the parts' items one after the other.
TEST(ConcatenateParts, ThePartsItemsInPartOrder) {
  for (std::size_t threads : {1, 4}) {
    constexpr std::size_t Parts = 40;
    auto items = concatenateParts<std::vector<std::size_t>>(
        ThreadBudget::fixed(threads), Parts, [](std::size_t part) { return part; },
        [](std::size_t part, std::size_t* out) {
          // Part 0 makes nothing, so it is never filled. As i stays below 40, part * 1000 + i is
          // unique: part 2 writes 2000, 2001.
          for (std::size_t i = 0; i < part; ++i) *out++ = part * 1000 + i;
        });
    std::vector<std::size_t> expected;
    for (std::size_t part = 0; part < Parts; ++part) {
      for (std::size_t i = 0; i < part; ++i) expected.push_back(part * 1000 + i);
    }
    EXPECT_EQ(items, expected) << threads << " threads";
  }
}

}  // namespace
}  // namespace vemra32
