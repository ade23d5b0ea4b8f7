// A parallel sort for sort entries whose order begins with a 16-bit bucket
// number: already ordered (or strictly reversed) input is recognised in one
// pass; otherwise the entries are distributed in place into 65536 buckets by
// that number and every bucket is sorted on its own, many at once. The result
// is the one std::sort would give, since `less` is a strict total order. The
// distribution needs a few MiB of scratch beside the entries.
#ifndef VEMRA32_RECORDS_SORT_BUCKET_SORT_H_
#define VEMRA32_RECORDS_SORT_BUCKET_SORT_H_

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "common/tuning.h"
#include "platform/parallel.h"
#include "records/sort/in_place_distribution.h"
#include "records/sort/parallel_sort.h"

namespace vemra32 {
namespace bucket_sort_detail {

inline constexpr std::size_t Buckets = std::size_t{1} << 16;

// True when every neighbour pair satisfies `inOrder(previous, next)`.
template <class Vector, class InOrder>
bool allPairs(ThreadBudget budget, const Vector& entries, InOrder inOrder) {
  EvenSplit split{entries.size(), budget.threads()};
  std::atomic<bool> holds{true};
  parallelTasks(budget, split.parts, [&](std::size_t part) {
    std::size_t begin = std::max<std::size_t>(split.begin(part), 1);
    std::size_t end = split.end(part);
    for (std::size_t i = begin; i < end; ++i) {
      if (!inOrder(entries[i - 1], entries[i])) {
        holds.store(false, std::memory_order_relaxed);
        return;
      }
      if (i % OrderCheckStride == 0 && !holds.load(std::memory_order_relaxed)) return;
    }
  });
  return holds.load();
}

// Tasks for distributing `count` entries in parallel (see
// vemra32::distributionTasks).
template <class Entry>
std::size_t distributionTasks(ThreadBudget budget, std::size_t count) {
  return vemra32::distributionTasks(count, sizeof(Entry), DistributionClasses, budget.threads());
}

// Groups `entries`, already grouped by the top eight bits of their buckets
// (group g is [groups[g], groups[g + 1])), by bucket in place, in bucket order
// (the order within a bucket is not kept): every group by the low eight bits,
// a group of most entries on all threads, the others many at once. A group
// of `whole` entries or more is left as it is, all of it in its first
// bucket. Returns where each bucket starts (Buckets + 1 bounds).
template <class Vector, class BucketOf>
std::vector<std::size_t> splitGroups(ThreadBudget budget, Vector& entries, BucketOf bucketOf,
                                     std::span<const std::size_t> groups, std::size_t whole) {
  using Entry = typename Vector::value_type;
  constexpr std::size_t Classes = DistributionClasses;
  const std::size_t count = entries.size();
  Entry* data = entries.data();
  auto low = [&](const Entry& e) { return static_cast<std::size_t>(bucketOf(e) & 0xff); };
  std::vector<std::size_t> starts(Buckets + 1);
  starts[Buckets] = count;
  auto split = [&](std::size_t group, bool parallel) {
    std::array<std::size_t, Classes + 1> bounds;
    Entry* first = data + groups[group];
    std::size_t size = groups[group + 1] - groups[group];
    if (size >= whole) {
      bounds.fill(size);
      bounds[0] = 0;
    } else if (parallel) {
      distributeInParallel(budget, first, size, low, bounds.data(),
                           distributionTasks<Entry>(budget, size));
    } else {
      flagSort(first, size, low, bounds.data());
    }
    for (std::size_t c = 0; c < Classes; ++c)
      starts[group * Classes + c] = groups[group] + bounds[c];
  };
  // Only a group of more than half the entries is split on all threads
  // (allThreadsGroupEntries); the others one a thread, the biggest first.
  auto sizeOf = [&](std::size_t group) { return groups[group + 1] - groups[group]; };
  const std::size_t big = allThreadsGroupEntries(count);
  std::array<std::size_t, Classes> order;
  for (std::size_t group = 0; group < Classes; ++group) {
    order[group] = group;
    if (sizeOf(group) >= big) split(group, true);
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return sizeOf(a) > sizeOf(b); });
  parallelTasks(budget, Classes, [&](std::size_t task) {
    if (sizeOf(order[task]) < big) split(order[task], false);
  });
  return starts;
}

// Groups `entries` by bucket in place, in bucket order (the order within a
// bucket is not kept): by the top eight bits of the bucket on all threads,
// then as splitGroups. Returns where each bucket starts (Buckets + 1 bounds).
template <class Vector, class BucketOf>
std::vector<std::size_t> distribute(ThreadBudget budget, Vector& entries, BucketOf bucketOf,
                                    std::size_t whole) {
  using Entry = typename Vector::value_type;
  auto high = [&](const Entry& e) { return static_cast<std::size_t>(bucketOf(e) >> 8); };
  std::array<std::size_t, DistributionClasses + 1> groups;
  distributeInParallel(budget, entries.data(), entries.size(), high, groups.data(),
                       distributionTasks<Entry>(budget, entries.size()));
  return splitGroups(budget, entries, bucketOf, groups, whole);
}

// True when every neighbour pair within a group (see splitGroups) satisfies
// `inOrder(previous, next)`.
template <class Vector, class InOrder>
bool allPairsWithinGroups(ThreadBudget budget, const Vector& entries,
                          std::span<const std::size_t> groups, InOrder inOrder) {
  EvenSplit split{entries.size(), budget.threads()};
  std::atomic<bool> holds{true};
  parallelTasks(budget, split.parts, [&](std::size_t part) {
    std::size_t end = split.end(part);
    std::size_t i = split.begin(part);
    // The group boundaries after i; a pair across one is not looked at.
    auto boundary = std::upper_bound(groups.begin(), groups.end(), i);
    for (++i; i < end; ++i) {
      while (boundary != groups.end() && *boundary < i) ++boundary;
      if (boundary != groups.end() && *boundary == i) continue;
      if (!inOrder(entries[i - 1], entries[i])) {
        holds.store(false, std::memory_order_relaxed);
        return;
      }
      if (i % OrderCheckStride == 0 && !holds.load(std::memory_order_relaxed)) return;
    }
  });
  return holds.load();
}

// Sorts every bucket of `entries`: big ones one after another, the biggest
// first, each on all cores, then the rest many at a time: the heavy ones
// first, each a task of its own and the biggest first, so that no thread is
// left with a heavy bucket at the end; then the others in ranges of buckets.
template <class Vector, class SortRange, class SortBig>
void sortBuckets(ThreadBudget budget, Vector& entries, const std::vector<std::size_t>& starts,
                 SortRange sortRange, SortBig sortBig) {
  const std::size_t big = bigBucketEntries(entries.size(), budget.threads());
  const std::size_t heavy = heavyBucketEntries(big);
  auto size = [&](std::size_t bucket) { return starts[bucket + 1] - starts[bucket]; };
  auto sortBucket = [&](std::size_t bucket) {
    sortRange(entries.data() + starts[bucket], entries.data() + starts[bucket + 1]);
  };
  std::vector<std::size_t> bigBuckets;
  std::vector<std::size_t> heavyBuckets;
  for (std::size_t bucket = 0; bucket < Buckets; ++bucket) {
    if (size(bucket) >= big) {
      bigBuckets.push_back(bucket);
    } else if (size(bucket) >= heavy) {
      heavyBuckets.push_back(bucket);
    }
  }
  // The biggest first: room that sortBig keeps for the biggest so far is
  // then taken once.
  std::stable_sort(bigBuckets.begin(), bigBuckets.end(),
                   [&](std::size_t a, std::size_t b) { return size(a) > size(b); });
  for (std::size_t bucket : bigBuckets) {
    sortBig(entries.data() + starts[bucket], entries.data() + starts[bucket + 1]);
  }
  std::sort(heavyBuckets.begin(), heavyBuckets.end(),
            [&](std::size_t a, std::size_t b) { return size(a) > size(b); });
  const std::size_t range = rangeSize(Buckets, budget.threads(), BucketRangeLeast);
  const std::size_t ranges = (Buckets + range - 1) / range;
  parallelTasks(budget, heavyBuckets.size() + ranges, [&](std::size_t task) {
    if (task < heavyBuckets.size()) return sortBucket(heavyBuckets[task]);
    std::size_t begin = (task - heavyBuckets.size()) * range;
    for (std::size_t bucket = begin; bucket < std::min(Buckets, begin + range); ++bucket) {
      if (size(bucket) > 1 && size(bucket) < heavy) sortBucket(bucket);
    }
  });
}

// Where `entries` are too few to distribute, sorts them as one bucket; where
// they are in the order of `less` already, leaves them. True in both cases,
// false where they are still to be sorted.
template <class Vector, class Less, class SortAllBuckets>
bool sortedAtOnce(ThreadBudget budget, Vector& entries, Less less, SortAllBuckets& sortAllBuckets) {
  using Entry = typename Vector::value_type;
  if (entries.size() < ParallelThreshold) {
    const std::vector<std::size_t> all{0, entries.size()};
    sortAllBuckets(all);
    return true;
  }
  return allPairs(budget, entries, [&](const Entry& a, const Entry& b) { return less(a, b); });
}

}  // namespace bucket_sort_detail

// Leaves `entries` as they are where they are in the order of `less` (a strict total order)
// already, and turns them round where they are in its reverse order, on the threads `budget`
// allows; otherwise calls sort(), as also for entries too few to look at on several threads.
template <class Vector, class Less, class Sort>
void sortUnlessSettled(ThreadBudget budget, Vector& entries, Less less, Sort sort) {
  using namespace bucket_sort_detail;
  using Entry = typename Vector::value_type;
  if (entries.size() < ParallelThreshold) return sort();
  if (allPairs(budget, entries, [&](const Entry& a, const Entry& b) { return less(a, b); })) return;
  if (allPairs(budget, entries, [&](const Entry& a, const Entry& b) { return less(b, a); })) {
    std::size_t count = entries.size();
    parallelRanges(budget, count / 2, RangeGrain, [&](std::size_t begin, std::size_t end) {
      for (std::size_t i = begin; i < end; ++i) std::swap(entries[i], entries[count - 1 - i]);
    });
    return;
  }
  sort();
}

// Sorts `entries` on the threads `budget` allows by `less`, a strict total order under which an
// entry of a lower bucketOf (0 to 65535) always comes first. sortAllBuckets(starts) sorts every
// bucket b, [starts[b], starts[b + 1]), into the order of `less`; the entries of a bucket come to
// it in no particular order. Where the top eight bits of bucketOf are shared by `wholeGroups`
// entries or more, those entries all come in the first bucket of those bits, unsplit, for
// sortAllBuckets to sort as one (it must then order them by `less` from their first byte on).
template <class Vector, class Less, class BucketOf, class SortAllBuckets>
void bucketSortWith(ThreadBudget budget, Vector& entries, Less less, BucketOf bucketOf,
                    SortAllBuckets sortAllBuckets, std::size_t wholeGroups = SIZE_MAX) {
  sortUnlessSettled(budget, entries, less, [&] {
    if (entries.size() < ParallelThreshold) {
      const std::vector<std::size_t> all{0, entries.size()};
      return sortAllBuckets(all);
    }
    sortAllBuckets(bucket_sort_detail::distribute(budget, entries, bucketOf, wholeGroups));
  });
}

// As bucketSortWith, for entries that come grouped by the top eight bits of their buckets: group
// g is [groups[g], groups[g + 1]) (DistributionClasses + 1 bounds).
template <class Vector, class Less, class BucketOf, class SortAllBuckets>
void bucketSortGroupedWith(ThreadBudget budget, Vector& entries, Less less, BucketOf bucketOf,
                           std::span<const std::size_t> groups, SortAllBuckets sortAllBuckets,
                           std::size_t wholeGroups = SIZE_MAX) {
  using namespace bucket_sort_detail;
  using Entry = typename Vector::value_type;
  if (sortedAtOnce(budget, entries, less, sortAllBuckets)) return;
  // Where every group is in strictly falling order (as strictly falling input leaves them), each
  // group reversed is in order, and so are the groups.
  if (allPairsWithinGroups(budget, entries, groups,
                           [&](const Entry& a, const Entry& b) { return less(b, a); })) {
    parallelTasks(budget, DistributionClasses, [&](std::size_t group) {
      std::reverse(entries.data() + groups[group], entries.data() + groups[group + 1]);
    });
    return;
  }
  sortAllBuckets(splitGroups(budget, entries, bucketOf, groups, wholeGroups));
}

// As above, where sortRange(first, last) sorts the entries of one small bucket (pointers) on the
// calling thread, and sortBig(first, last) those of a big bucket on all threads of `budget`.
template <class Vector, class Less, class BucketOf, class SortRange, class SortBig>
void bucketSort(ThreadBudget budget, Vector& entries, Less less, BucketOf bucketOf,
                SortRange sortRange, SortBig sortBig) {
  bucketSortWith(budget, entries, less, bucketOf, [&](const std::vector<std::size_t>& starts) {
    if (starts.size() == 2) return sortRange(entries.data(), entries.data() + entries.size());
    bucket_sort_detail::sortBuckets(budget, entries, starts, sortRange, sortBig);
  });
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

#endif  // VEMRA32_RECORDS_SORT_BUCKET_SORT_H_
