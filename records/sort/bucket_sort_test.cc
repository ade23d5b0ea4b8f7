#include "records/sort/bucket_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "platform/thread_budget.h"

namespace vemra32 {
namespace {

// Values stand in for entries: the bucket is the top 16 bits, so the group
// (the bucket's top eight bits) is the top byte.
std::uint32_t bucketOf(std::uint32_t value) { return value >> 16; }
std::size_t groupOf(std::uint32_t value) { return value >> 24; }

struct Grouped {
  std::vector<std::uint32_t> values;
  std::vector<std::size_t> groups;  // 257 bounds
};

// `values` grouped the way decoding groups entries: by group, in their
// order within a group.
Grouped group(std::vector<std::uint32_t> values) {
  std::stable_sort(values.begin(), values.end(),
                   [](std::uint32_t a, std::uint32_t b) { return groupOf(a) < groupOf(b); });
  std::vector<std::size_t> groups(257);
  for (std::size_t g = 0; g <= 256; ++g) {
    groups[g] = static_cast<std::size_t>(std::count_if(
        values.begin(), values.end(), [g](std::uint32_t v) { return groupOf(v) < g; }));
  }
  return {std::move(values), std::move(groups)};
}

// Distinct values spread over all groups, ascending.
std::vector<std::uint32_t> distinctAscending(std::size_t count) {
  std::vector<std::uint32_t> values;
  for (std::size_t i = 0; i < count; ++i) {
    values.push_back(static_cast<std::uint32_t>(i * (0xffffffffu / count)));
  }
  return values;
}

std::vector<std::uint32_t> descending(std::size_t count) {
  std::vector<std::uint32_t> values = distinctAscending(count);
  std::reverse(values.begin(), values.end());
  return values;
}

// Falling within every group, the groups themselves in no order: grouping
// puts them in order, and then each group needs only to be turned round.
std::vector<std::uint32_t> fallingWithinShuffledGroups(std::size_t count) {
  std::vector<std::uint32_t> values = descending(count);
  std::vector<std::vector<std::uint32_t>> byGroup(256);
  for (std::uint32_t v : values) byGroup[groupOf(v)].push_back(v);
  std::shuffle(byGroup.begin(), byGroup.end(), std::mt19937(3));
  values.clear();
  for (const auto& part : byGroup) values.insert(values.end(), part.begin(), part.end());
  return values;
}

std::vector<std::uint32_t> withEqualNeighbours(std::vector<std::uint32_t> values) {
  values[values.size() / 2 + 1] = values[values.size() / 2];
  return values;
}

std::vector<std::uint32_t> withSwappedPair(std::vector<std::uint32_t> values) {
  std::swap(values[values.size() / 3], values[values.size() / 3 + 1]);
  return values;
}

std::vector<std::uint32_t> randomValues(std::size_t count) {
  std::mt19937 random(9);
  std::vector<std::uint32_t> values(count);
  for (std::uint32_t& v : values) v = static_cast<std::uint32_t>(random());
  return values;
}

// Grouped input sorts to std::sort's order; ordered input, and input that
// falls strictly within every group, is settled without sorting any bucket.
TEST(BucketSortGrouped, SortsGroupedInputAndSettlesOrderedInputInOnePass) {
  constexpr std::size_t Many = 3 * ParallelThreshold;
  struct Case {
    std::string name;
    std::vector<std::uint32_t> values;
    bool settledWithoutBuckets;
  };
  const Case cases[] = {
      {"ascending", distinctAscending(Many), true},
      {"descending", descending(Many), true},
      {"falling within shuffled groups", fallingWithinShuffledGroups(Many), true},
      {"descending with two equal neighbours", withEqualNeighbours(descending(Many)), false},
      {"descending with one pair swapped", withSwappedPair(descending(Many)), false},
      {"ascending with one pair swapped", withSwappedPair(distinctAscending(Many)), false},
      {"random", randomValues(Many), false},
      {"few and descending", descending(ParallelThreshold / 4), false},
  };
  for (const Case& c : cases) {
    for (std::size_t threads : {1, 4}) {
      SCOPED_TRACE(c.name + ", " + std::to_string(threads) + " threads");
      Grouped grouped = group(c.values);
      bool bucketsSorted = false;
      bucketSortGroupedWith(
          ThreadBudget::fixed(threads), grouped.values, std::less<std::uint32_t>{}, bucketOf,
          std::span<const std::size_t>(grouped.groups),
          [&](const std::vector<std::size_t>& starts) {
            bucketsSorted = true;
            for (std::size_t b = 0; b + 1 < starts.size(); ++b) {
              std::sort(grouped.values.begin() + static_cast<std::ptrdiff_t>(starts[b]),
                        grouped.values.begin() + static_cast<std::ptrdiff_t>(starts[b + 1]));
            }
          });
      std::vector<std::uint32_t> expected = c.values;
      std::sort(expected.begin(), expected.end());
      EXPECT_TRUE(grouped.values == expected);
      if (c.settledWithoutBuckets) {
        EXPECT_FALSE(bucketsSorted);
      }
    }
  }
}

}  // namespace
}  // namespace vemra32
