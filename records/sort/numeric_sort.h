// The sort of numeric entries (32-bit heads, see SortEntry) within the
// buckets of the bucket sort: a run is distributed in place by the highest
// byte in which its heads differ, and every class again by the next one,
// until a class is small enough to sort by comparison or holds one head,
// whose entries are then put in input order. The result is the order of
// NumericKeyLess, which is a strict total order, so it is the one any sort
// would give. The recursion goes at most one level a head byte deep.
#ifndef VEMRA32_RECORDS_SORT_NUMERIC_SORT_H_
#define VEMRA32_RECORDS_SORT_NUMERIC_SORT_H_

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "common/tuning.h"
#include "platform/parallel.h"
#include "platform/thread_budget.h"
#include "records/sort/in_place_distribution.h"
#include "records/sort_entry.h"

namespace vemra32 {
namespace numeric_sort_detail {

using Bounds = std::array<std::size_t, DistributionClasses + 1>;

// The head of an entry, or its place.
struct Head {
  std::uint64_t operator()(const SortEntry& entry) const { return entry.head; }
};
struct Place {
  std::uint64_t operator()(const SortEntry& entry) const { return entry.place; }
};

// The byte at `shift` of the word `Word` gives, counted from the other end
// when the order is reversed.
template <class Word, bool Reverse>
struct WordByte {
  unsigned shift;
  std::size_t operator()(const SortEntry& entry) const {
    auto byte = static_cast<std::size_t>(Word{}(entry) >> shift) & 0xff;
    return Reverse ? 0xff - byte : byte;
  }
};

// The shift of the highest byte in which the words of the entries of a run
// (not empty) differ, or nothing where they are all equal.
struct SplitByte {
  bool equal;
  unsigned shift;
};

template <class Word>
SplitByte splitByteOf(const SortEntry* first, const SortEntry* last) {
  const std::uint64_t word = Word{}(*first);
  std::uint64_t differ = 0;
  for (const SortEntry* entry = first + 1; entry < last; ++entry) differ |= Word{}(*entry) ^ word;
  if (differ == 0) return {true, 0};
  return {false, static_cast<unsigned>((std::bit_width(differ) - 1) / 8 * 8)};
}

inline bool byPlace(const SortEntry& a, const SortEntry& b) { return a.place < b.place; }

// Puts the entries of a run in input order, by their places a byte at a time
// from the highest in which they differ.
inline void sortByPlace(SortEntry* first, SortEntry* last) {
  const auto count = static_cast<std::size_t>(last - first);
  if (count <= SmallRun) return std::sort(first, last, byPlace);
  const SplitByte split = splitByteOf<Place>(first, last);
  if (split.equal) return;
  Bounds bounds;
  flagSort(first, count, WordByte<Place, false>{split.shift}, bounds.data());
  for (std::size_t c = 0; c < DistributionClasses; ++c) {
    sortByPlace(first + bounds[c], first + bounds[c + 1]);
  }
}

}  // namespace numeric_sort_detail

// Sorts the numeric entries [first, last) by NumericKeyLess<Reverse> on the
// calling thread.
template <bool Reverse>
void sortNumericRun(SortEntry* first, SortEntry* last) {
  using namespace numeric_sort_detail;
  const auto count = static_cast<std::size_t>(last - first);
  if (count <= SmallRun) return std::sort(first, last, NumericKeyLess<Reverse>{});
  const SplitByte split = splitByteOf<Head>(first, last);
  if (split.equal) return sortByPlace(first, last);
  Bounds bounds;
  flagSort(first, count, WordByte<Head, Reverse>{split.shift}, bounds.data());
  for (std::size_t c = 0; c < DistributionClasses; ++c) {
    sortNumericRun<Reverse>(first + bounds[c], first + bounds[c + 1]);
  }
}

// As sortNumericRun, on the threads `budget` allows: each distribution on
// all of them; then the big classes (see bigBucketEntries) the same way, one
// after another, and the others many at once, the biggest first.
template <bool Reverse>
void sortNumericRunInParallel(ThreadBudget budget, SortEntry* first, SortEntry* last) {
  using namespace numeric_sort_detail;
  const auto count = static_cast<std::size_t>(last - first);
  if (count < ParallelThreshold || budget.threads() == 1)
    return sortNumericRun<Reverse>(first, last);
  const SplitByte split = splitByteOf<Head>(first, last);
  if (split.equal) return sortByPlace(first, last);
  Bounds bounds;
  distributeInParallel(
      budget, first, count, WordByte<Head, Reverse>{split.shift}, bounds.data(),
      distributionTasks(count, sizeof(SortEntry), DistributionClasses, budget.threads()));
  auto size = [&](std::size_t c) { return bounds[c + 1] - bounds[c]; };
  std::array<std::size_t, DistributionClasses> order;
  for (std::size_t c = 0; c < DistributionClasses; ++c) order[c] = c;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return size(a) > size(b); });
  const std::size_t big = bigBucketEntries(count, budget.threads());
  for (std::size_t c : order) {
    if (size(c) >= big)
      sortNumericRunInParallel<Reverse>(budget, first + bounds[c], first + bounds[c + 1]);
  }
  parallelTasks(budget, DistributionClasses, [&](std::size_t task) {
    const std::size_t c = order[task];
    if (size(c) < big) sortNumericRun<Reverse>(first + bounds[c], first + bounds[c + 1]);
  });
}

}  // namespace vemra32

#endif  // VEMRA32_RECORDS_SORT_NUMERIC_SORT_H_
