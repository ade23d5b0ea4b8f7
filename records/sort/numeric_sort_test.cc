#include "records/sort/numeric_sort.h"

#include "records/sort/numeric_radix_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/thread_budget.h"
#include "records/sort_entry.h"

namespace vemra32 {
namespace {

// Entries with the given values, in input order (as decoding makes them).
std::vector<SortEntry> entriesInInputOrder(const std::vector<std::int32_t>& values) {
  std::vector<SortEntry> entries;
  for (std::size_t i = 0; i < values.size(); ++i) {
    entries.push_back({numericHead(values[i]), placeOf(LineRef(3 * i, 2), 0)});
  }
  return entries;
}

// The same, shuffled (as the in-place distribution into buckets leaves them).
std::vector<SortEntry> shuffledEntries(const std::vector<std::int32_t>& values) {
  std::vector<SortEntry> entries = entriesInInputOrder(values);
  std::shuffle(entries.begin(), entries.end(), std::mt19937(5));
  return entries;
}

struct Shape {
  std::string name;
  std::function<std::int32_t(std::size_t)> valueOf;
};

// Values that share the top 16 bits, as one bucket's do, or not; that differ
// in one byte only, or in none; and heavy repeats beside distinct ones.
const Shape Shapes[] = {
    {"one value", [](std::size_t) { return 7; }},
    {"low byte only", [](std::size_t i) { return static_cast<std::int32_t>(i % 256); }},
    {"one bucket, repeats", [](std::size_t i) { return static_cast<std::int32_t>(i * i % 700); }},
    {"small and negative",
     [](std::size_t i) { return static_cast<std::int32_t>(i % 5 == 0 ? 0 : i % 9) - 4; }},
    {"top byte only",
     [](std::size_t i) {
       return static_cast<std::int32_t>(static_cast<std::uint32_t>(i % 3) << 24);
     }},
    {"spread",
     [](std::size_t i) {
       return static_cast<std::int32_t>(static_cast<std::uint32_t>(i * 2654435761u));
     }},
    {"bounds", [](std::size_t i) { return i % 2 == 0 ? INT32_MIN : INT32_MAX; }},
};

template <bool Reverse>
std::vector<SortEntry> expectedOrder(std::vector<SortEntry> entries) {
  std::sort(entries.begin(), entries.end(), NumericKeyLess<Reverse>{});
  return entries;
}

bool sameEntries(const std::vector<SortEntry>& a, const std::vector<SortEntry>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const SortEntry& x, const SortEntry& y) {
                      return x.head == y.head && x.place == y.place;
                    });
}

template <bool Reverse>
void checkRunSort() {
  for (const Shape& shape : Shapes) {
    for (std::size_t count : {0, 1, 2, 255, 256, 257, 3000, 40000}) {
      SCOPED_TRACE(shape.name + ", " + std::to_string(count) + " entries" +
                   (Reverse ? ", reversed" : ""));
      std::vector<std::int32_t> values(count);
      for (std::size_t i = 0; i < count; ++i) values[i] = shape.valueOf(i);
      std::vector<SortEntry> entries = shuffledEntries(values);
      const std::vector<SortEntry> expected = expectedOrder<Reverse>(entries);
      sortNumericRun<Reverse>(entries.data(), entries.data() + entries.size());
      EXPECT_TRUE(sameEntries(entries, expected));
    }
  }
}

// Heads first, then input position, a byte at a time or by comparison.
TEST(SortNumericRun, OrdersByValueThenInputPosition) {
  checkRunSort<false>();
  checkRunSort<true>();
}

template <bool Reverse>
void checkParallelSort() {
  for (const Shape& shape : Shapes) {
    constexpr std::size_t Count = 3 * ParallelThreshold;
    std::vector<std::int32_t> values(Count);
    for (std::size_t i = 0; i < Count; ++i) values[i] = shape.valueOf(i);
    const std::vector<SortEntry> shuffled = shuffledEntries(values);
    const std::vector<SortEntry> expected = expectedOrder<Reverse>(shuffled);
    for (std::size_t threads = 1; threads <= 8; ++threads) {
      SCOPED_TRACE(shape.name + ", " + std::to_string(threads) + " threads" +
                   (Reverse ? ", reversed" : ""));
      std::vector<SortEntry> entries = shuffled;
      sortNumericRunInParallel<Reverse>(ThreadBudget::fixed(threads), entries.data(),
                                        entries.data() + entries.size());
      EXPECT_TRUE(sameEntries(entries, expected));
    }
  }
}

// The same order on any number of threads, big classes split again on all of
// them.
TEST(SortNumericRunInParallel, SameOrderOnOneToEightThreads) {
  checkParallelSort<false>();
  checkParallelSort<true>();
}

template <bool Reverse>
void checkRadixSort() {
  constexpr std::size_t Sizes[] = {StableSmallRun,        StableSmallRun + 1,
                                   StableRadixRunEntries, StableRadixRunEntries + 1,
                                   ParallelThreshold,     5 * ParallelThreshold};
  for (const Shape& shape : Shapes) {
    for (std::size_t count : Sizes) {
      std::vector<std::int32_t> values(count);
      for (std::size_t i = 0; i < count; ++i) values[i] = shape.valueOf(i);
      const std::vector<SortEntry> inOrder = entriesInInputOrder(values);
      const std::vector<SortEntry> expected = expectedOrder<Reverse>(inOrder);
      for (std::size_t threads = 1; threads <= 8; ++threads) {
        SCOPED_TRACE(shape.name + ", " + std::to_string(count) + " entries, " +
                     std::to_string(threads) + " threads" + (Reverse ? ", reversed" : ""));
        std::vector<SortEntry> entries = inOrder;
        std::vector<SortEntry> room(count);
        radixSortNumeric<Reverse>(ThreadBudget::fixed(threads), entries.data(), count, room.data());
        EXPECT_TRUE(sameEntries(entries, expected));
      }
    }
  }
}

// Entries in input order come out by value, equal values in input order,
// whether their ranges are sorted by insertion, from the lowest byte, or
// moved by their highest byte first, on one thread or on up to eight.
TEST(RadixSortNumeric, OrdersByValueThenInputPositionOnOneToEightThreads) {
  checkRadixSort<false>();
  checkRadixSort<true>();
}

}  // namespace
}  // namespace vemra32
