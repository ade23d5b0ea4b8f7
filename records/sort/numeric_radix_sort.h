// A stable radix sort of numeric entries (32-bit heads, see SortEntry) that
// come in input order, with room for as many again: entries with equal heads
// keep their order, which is input order, so their places are never
// compared. A range is moved by its highest head byte to the other array and
// each class sorted there the same way; a class that fits a core's cache
// (StableRadixRunEntries) is sorted by its remaining bytes from the lowest,
// a pass each, and a small one by insertion. The result is the order of
// NumericKeyLess. Every move is a pass over the range, and which array holds
// the result is planned from the start, so that no range is copied back but
// a small one. The recursion goes at most one level a head byte deep.
#ifndef VEMRA32_RECORDS_SORT_NUMERIC_RADIX_SORT_H_
#define VEMRA32_RECORDS_SORT_NUMERIC_RADIX_SORT_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "common/tuning.h"
#include "platform/parallel.h"
#include "platform/thread_budget.h"
#include "records/sort_entry.h"

namespace vemra32 {
namespace numeric_radix_detail {

using Counts = std::array<std::size_t, 256>;

// The head byte `byte` (0 the lowest), counted from the other end when the
// order is reversed.
template <bool Reverse>
std::size_t digitOf(const SortEntry& entry, unsigned byte) {
  auto digit = static_cast<std::size_t>(entry.head >> (8 * byte)) & 0xff;
  return Reverse ? 0xff - digit : digit;
}

template <bool Reverse>
Counts countDigits(const SortEntry* from, std::size_t count, unsigned byte) {
  Counts counts{};
  for (std::size_t i = 0; i < count; ++i) ++counts[digitOf<Reverse>(from[i], byte)];
  return counts;
}

// Counts turned into where each digit begins, from `first` on.
inline Counts startsOf(const Counts& counts, std::size_t first) {
  Counts starts;
  for (std::size_t digit = 0; digit < 256; ++digit) {
    starts[digit] = first;
    first += counts[digit];
  }
  return starts;
}

// Moves the entries to `into`, each to the next place of its digit.
template <bool Reverse>
void scatter(const SortEntry* from, std::size_t count, SortEntry* into, unsigned byte,
             Counts& next) {
  for (std::size_t i = 0; i < count; ++i) into[next[digitOf<Reverse>(from[i], byte)]++] = from[i];
}

// One stable pass by `byte` from `from` to `into`; returns the counts.
template <bool Reverse>
Counts movePass(const SortEntry* from, std::size_t count, SortEntry* into, unsigned byte) {
  const Counts counts = countDigits<Reverse>(from, count, byte);
  if (std::find(counts.begin(), counts.end(), count) != counts.end()) {
    std::memcpy(into, from, count * sizeof(SortEntry));
  } else {
    Counts next = startsOf(counts, 0);
    scatter<Reverse>(from, count, into, byte, next);
  }
  return counts;
}

// Sorts by the head alone, keeping the order of equal heads.
template <bool Reverse>
void insertionSort(SortEntry* first, std::size_t count) {
  auto before = [](const SortEntry& a, const SortEntry& b) {
    return Reverse ? a.head > b.head : a.head < b.head;
  };
  for (std::size_t i = 1; i < count; ++i) {
    const SortEntry entry = first[i];
    std::size_t at = i;
    for (; at > 0 && before(entry, first[at - 1]); --at) first[at] = first[at - 1];
    first[at] = entry;
  }
}

// A range of `count` entries that stand at `here`, with room of as many at
// `there`, to be sorted by their head bytes below `bytes`, the result at
// `here` or (intoThere) at `there`.
struct Range {
  SortEntry* here;
  SortEntry* there;
  std::size_t count;
  unsigned bytes;
  bool intoThere;
};

// Sorts the range by its bytes from the lowest, a pass each (the last one
// lands where the range wants it, or it is copied there).
template <bool Reverse>
void sortLowBytesFirst(Range range) {
  SortEntry* from = range.here;
  SortEntry* into = range.there;
  for (unsigned byte = 0; byte < range.bytes; ++byte) {
    movePass<Reverse>(from, range.count, into, byte);
    std::swap(from, into);
  }
  SortEntry* target = range.intoThere ? range.there : range.here;
  if (from != target) std::memcpy(target, from, range.count * sizeof(SortEntry));
}

// The class of `count` entries from `first` of a range once it is moved
// `there` by its highest byte: a range to sort on.
inline Range classOf(const Range& range, std::size_t first, std::size_t count) {
  return {range.there + first, range.here + first, count, range.bytes - 1, !range.intoThere};
}

// All 256 classes of a range so moved.
inline std::array<Range, 256> classesOf(const Range& range, const Counts& counts) {
  std::array<Range, 256> classes;
  std::size_t first = 0;
  for (std::size_t digit = 0; digit < 256; ++digit) {
    classes[digit] = classOf(range, first, counts[digit]);
    first += counts[digit];
  }
  return classes;
}

// Sorts a range on the calling thread.
template <bool Reverse>
void sortRange(const Range& range) {
  if (range.count <= StableSmallRun) {
    SortEntry* target = range.intoThere ? range.there : range.here;
    if (target != range.here) std::memcpy(target, range.here, range.count * sizeof(SortEntry));
    return insertionSort<Reverse>(target, range.count);
  }
  if (range.count <= StableRadixRunEntries || range.bytes == 1) {
    return sortLowBytesFirst<Reverse>(range);
  }
  // The classes one at a time, so that a task's calls stay small on its
  // stack at every level.
  const Counts counts = movePass<Reverse>(range.here, range.count, range.there, range.bytes - 1);
  std::size_t first = 0;
  for (std::size_t count : counts) {
    sortRange<Reverse>(classOf(range, first, count));
    first += count;
  }
}

// movePass on the threads `budget` allows, in parts that keep their order.
template <bool Reverse>
Counts movePassInParallel(ThreadBudget budget, const Range& range) {
  const unsigned byte = range.bytes - 1;
  const EvenSplit split{range.count, PartsPerThread * budget.threads()};
  std::vector<Counts> next(split.parts);
  parallelTasks(budget, split.parts, [&](std::size_t part) {
    next[part] = countDigits<Reverse>(range.here + split.begin(part),
                                      split.end(part) - split.begin(part), byte);
  });
  Counts counts{};
  for (const Counts& part : next) {
    for (std::size_t digit = 0; digit < 256; ++digit) counts[digit] += part[digit];
  }
  Counts first = startsOf(counts, 0);
  for (Counts& part : next) {
    for (std::size_t digit = 0; digit < 256; ++digit) {
      first[digit] += std::exchange(part[digit], first[digit]);
    }
  }
  parallelTasks(budget, split.parts, [&](std::size_t part) {
    scatter<Reverse>(range.here + split.begin(part), split.end(part) - split.begin(part),
                     range.there, byte, next[part]);
  });
  return counts;
}

// Sorts a range on the threads `budget` allows: the move on all of them;
// then the big classes (see bigBucketEntries) the same way, one after
// another, and the others many at once, the biggest first.
template <bool Reverse>
void sortRangeInParallel(ThreadBudget budget, const Range& range) {
  if (range.count < ParallelThreshold || budget.threads() == 1 || range.bytes == 1) {
    return sortRange<Reverse>(range);
  }
  const std::array<Range, 256> classes =
      classesOf(range, movePassInParallel<Reverse>(budget, range));
  std::array<std::size_t, 256> order;
  for (std::size_t digit = 0; digit < 256; ++digit) order[digit] = digit;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return classes[a].count > classes[b].count;
  });
  const std::size_t big = bigBucketEntries(range.count, budget.threads());
  for (std::size_t digit : order) {
    if (classes[digit].count >= big) sortRangeInParallel<Reverse>(budget, classes[digit]);
  }
  parallelTasks(budget, order.size(), [&](std::size_t task) {
    const Range& part = classes[order[task]];
    if (part.count < big) sortRange<Reverse>(part);
  });
}

}  // namespace numeric_radix_detail

// Sorts the numeric entries [first, first + count), which come in input
// order, by NumericKeyLess<Reverse> on the threads `budget` allows, using
// `room` (as many entries) for the moves.
template <bool Reverse>
void radixSortNumeric(ThreadBudget budget, SortEntry* first, std::size_t count, SortEntry* room) {
  numeric_radix_detail::sortRangeInParallel<Reverse>(budget, {first, room, count, 4, false});
}

}  // namespace vemra32

#endif  // VEMRA32_RECORDS_SORT_NUMERIC_RADIX_SORT_H_
