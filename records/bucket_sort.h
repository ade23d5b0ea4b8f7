// A parallel sort for sort entries whose order begins with a 16-bit bucket
// number: already ordered (or strictly reversed) input is recognised in one
// pass; otherwise the entries are spread stably into 65536 buckets by that
// number and every bucket is sorted on its own, many at once. The result is
// the one std::sort would give, since `less` is a strict total order.
#ifndef VEMRA32_RECORDS_BUCKET_SORT_H_
#define VEMRA32_RECORDS_BUCKET_SORT_H_

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/parallel.h"

namespace vemra32 {
namespace bucket_sort_detail {

inline constexpr std::size_t Buckets = std::size_t{1} << 16;

// Splits [0, count) into `parts` nearly equal ranges; part p is
// [bound(p), bound(p + 1)).
struct Split {
  std::size_t count;
  std::size_t parts;
  std::size_t bound(std::size_t part) const {
    return count / parts * part + std::min(part, count % parts);
  }
};

// True when every neighbour pair satisfies `inOrder(previous, next)`.
template <class Vector, class InOrder>
bool allPairs(ThreadBudget budget, const Vector& entries, InOrder inOrder) {
  Split split{entries.size(), budget.threads()};
  std::atomic<bool> holds{true};
  parallelTasks(budget, split.parts, [&](std::size_t part) {
    std::size_t begin = std::max<std::size_t>(split.bound(part), 1);
    std::size_t end = split.bound(part + 1);
    for (std::size_t i = begin; i < end; ++i) {
      if (!inOrder(entries[i - 1], entries[i])) {
        holds.store(false, std::memory_order_relaxed);
        return;
      }
      if ((i & 4095) == 0 && !holds.load(std::memory_order_relaxed)) return;
    }
  });
  return holds.load();
}

// Moves `entries` into `into`, grouped by bucket in bucket order, keeping the
// order of entries within each bucket. Returns where each bucket starts
// (Buckets + 1 bounds).
template <class Count, class Vector, class BucketOf>
std::vector<std::size_t> scatter(ThreadBudget budget, const Vector& entries, Vector& into,
                                 BucketOf bucketOf) {
  Split split{entries.size(), std::min<std::size_t>(budget.threads(), 16)};
  std::vector<Count> next(split.parts * Buckets, 0);  // per part, per bucket
  parallelTasks(budget, split.parts, [&](std::size_t part) {
    Count* counts = next.data() + part * Buckets;
    for (std::size_t i = split.bound(part); i < split.bound(part + 1); ++i)
      ++counts[bucketOf(entries[i])];
  });
  std::vector<std::size_t> starts(Buckets + 1);
  std::size_t total = 0;
  for (std::size_t bucket = 0; bucket < Buckets; ++bucket) {
    starts[bucket] = total;
    for (std::size_t part = 0; part < split.parts; ++part) {
      std::size_t count = next[part * Buckets + bucket];
      next[part * Buckets + bucket] = static_cast<Count>(total);
      total += count;
    }
  }
  starts[Buckets] = total;
  parallelTasks(budget, split.parts, [&](std::size_t part) {
    Count* slots = next.data() + part * Buckets;
    for (std::size_t i = split.bound(part); i < split.bound(part + 1); ++i) {
      into[slots[bucketOf(entries[i])]++] = entries[i];
    }
  });
  return starts;
}

// Sorts every bucket of `entries`: big ones one after another, each on all
// cores, then the rest many at a time.
template <class Vector, class SortRange, class SortBig>
void sortBuckets(ThreadBudget budget, Vector& entries, const std::vector<std::size_t>& starts,
                 SortRange sortRange, SortBig sortBig) {
  std::size_t big =
      std::max<std::size_t>(entries.size() / (2 * budget.threads()), ParallelThreshold);
  auto size = [&](std::size_t bucket) { return starts[bucket + 1] - starts[bucket]; };
  for (std::size_t bucket = 0; bucket < Buckets; ++bucket) {
    if (size(bucket) >= big)
      sortBig(entries.data() + starts[bucket], entries.data() + starts[bucket + 1]);
  }
  parallelRanges(budget, Buckets, 64, [&](std::size_t begin, std::size_t end) {
    for (std::size_t bucket = begin; bucket < end; ++bucket) {
      if (size(bucket) < big && size(bucket) > 1) {
        sortRange(entries.data() + starts[bucket], entries.data() + starts[bucket + 1]);
      }
    }
  });
}

}  // namespace bucket_sort_detail

// Sorts `entries` on the threads `budget` allows by `less`, a strict total order under which an
// entry of a lower bucketOf (0 to 65535) always comes first. sortRange(first, last) sorts the
// entries of one small bucket (pointers) into the order of `less` on the calling thread;
// sortBig(first, last) does so for a big bucket, on all threads of `budget`.
template <class Vector, class Less, class BucketOf, class SortRange, class SortBig>
void bucketSort(ThreadBudget budget, Vector& entries, Less less, BucketOf bucketOf,
                SortRange sortRange, SortBig sortBig) {
  using namespace bucket_sort_detail;
  using Entry = typename Vector::value_type;
  if (entries.size() < ParallelThreshold) {
    sortRange(entries.data(), entries.data() + entries.size());
    return;
  }
  if (allPairs(budget, entries, [&](const Entry& a, const Entry& b) { return less(a, b); })) return;
  if (allPairs(budget, entries, [&](const Entry& a, const Entry& b) { return less(b, a); })) {
    std::size_t count = entries.size();
    parallelRanges(budget, count / 2, 4096, [&](std::size_t begin, std::size_t end) {
      for (std::size_t i = begin; i < end; ++i) std::swap(entries[i], entries[count - 1 - i]);
    });
    return;
  }
  Vector grouped;
  grouped.resize(entries.size());
  // Positions fit 32 bits for all but giant inputs: a smaller table.
  std::vector<std::size_t> starts = entries.size() <= UINT32_MAX
                                        ? scatter<std::uint32_t>(budget, entries, grouped, bucketOf)
                                        : scatter<std::size_t>(budget, entries, grouped, bucketOf);
  entries = Vector();
  sortBuckets(budget, grouped, starts, sortRange, sortBig);
  entries.swap(grouped);
}

// As above, with std::sort by `less` for the small buckets and parallelSort for the big ones.
template <class Vector, class Less, class BucketOf>
void bucketSort(ThreadBudget budget, Vector& entries, Less less, BucketOf bucketOf) {
  using Entry = typename Vector::value_type;
  bucketSort(
      budget, entries, less, bucketOf,
      [less](Entry* first, Entry* last) { std::sort(first, last, less); },
      [less, budget](Entry* first, Entry* last) { parallelSort(budget, first, last, less); });
}

}  // namespace vemra32

#endif  // VEMRA32_RECORDS_BUCKET_SORT_H_
