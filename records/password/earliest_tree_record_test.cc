/*
 * Drives a tree of each size through a random mix of additions and range queries. The vector
 * leaves is the shared state: the tree reads it through leafAt, and the expected answer is scanned
 * from it, so both sides see the same records.
 */
#include "records/password/earliest_tree_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "platform/thread_budget.h"

namespace vemra32 {
namespace {

// Random leaves, additions and queries on trees of every size up to five
// blocks of positions and a bit, against a scan of the leaves; input
// positions are offsets, beyond 32 bits too.
TEST(EarliestTreeRecord, FindsTheEarliestRecordOfEveryRange) {
  std::mt19937_64 random(0xea51);
  for (std::size_t count = 1; count <= 5 * EarliestBlockPositions + 6; ++count) {
    std::vector<std::optional<InputPosition>> leaves(count);
    std::vector<std::uint64_t> inputs(count);
    // Steps of 7 keep the inputs distinct, so each range has at most one earliest position to
    // compare.
    for (std::size_t s = 0; s < count; ++s) inputs[s] = (std::uint64_t{1} << 33) + 7 * s;
    std::shuffle(inputs.begin(), inputs.end(), random);
    for (std::size_t s = 0; s < count; ++s) {
      if (random() % 3 == 0) leaves[s] = InputPosition{inputs[s]};
    }
    auto leafAt = [&](SortedPosition at) { return leaves[at.value]; };
    EarliestTreeRecord earliest(count, leafAt, ThreadBudget());
    for (int step = 0; step < 200; ++step) {
      std::size_t at = random() % count;
      if (!leaves[at] && random() % 4 == 0) {
        // Set before add, since the tree rescans blocks through leafAt and its nodes must agree
        // with what that returns.
        leaves[at] = InputPosition{inputs[at]};
        earliest.add({*leaves[at], SortedPosition{static_cast<std::uint32_t>(at)}});
        continue;
      }
      std::size_t first = random() % count;
      // Never an empty range, as earliestIn computes end - 1. With count 10 and first 7, end is 8
      // to 10.
      std::size_t end = first + 1 + random() % (count - first);
      std::optional<std::size_t> expected;
      for (std::size_t s = first; s < end; ++s) {
        if (leaves[s] && (!expected || *leaves[s] < *leaves[*expected])) expected = s;
      }
      std::optional<TreeRecordAt> found =
          earliest.earliestIn(SortedPosition{static_cast<std::uint32_t>(first)},
                              SortedPosition{static_cast<std::uint32_t>(end)});
      // Stops the test on a mismatch, so expected holds a value whenever found does below.
      ASSERT_EQ(found.has_value(), expected.has_value()) << count << " positions";
      if (found) {
        EXPECT_EQ(found->at.value, *expected) << count << " positions";
        EXPECT_EQ(found->input, *leaves[*expected]) << count << " positions";
      }
    }
  }
}

}  // namespace
}  // namespace vemra32
