// Parallel building blocks over the worker pool. Results never depend on the
// number of threads: sorting takes a strict total order, and loops split work
// into independent ranges. Small jobs stay on the calling thread, so tiny
// inputs start no threads at all. Tasks should not allocate: big arrays are
// made by the calling thread, so that a shortage of memory is met there.
#ifndef VEMRA32_PLATFORM_PARALLEL_H_
#define VEMRA32_PLATFORM_PARALLEL_H_

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/worker_pool.h"

namespace vemra32 {

// Below this many items the work stays on the calling thread.
inline constexpr std::size_t ParallelThreshold = 1 << 15;

// Calls body(task) once for every task in [0, count), as independent pieces
// of work on any threads. For a few big tasks: the caller sizes them.
template <class Body>
void parallelTasks(std::size_t count, Body body) {
  runOnPool(
      count, [](void* context, std::size_t task) { (*static_cast<Body*>(context))(task); }, &body);
}

// How many threads parallel work may use.
inline std::size_t workerCount() { return poolThreads(); }

// Sizes the pool for work over `bytes` of text in `records` records (0 when
// not known yet): one thread for every WorkPerThread units of work, where a
// record counts as RecordWork bytes. Below that much work a further thread
// saves little time and costs a good deal of processor time (memory
// bandwidth and caches are shared).
inline constexpr std::size_t WorkPerThread = std::size_t{12} << 20;
inline constexpr std::size_t RecordWork = 32;
inline void useThreadsFor(std::size_t bytes, std::size_t records) {
  std::size_t work = bytes + RecordWork * records;
  limitPoolThreads(work / WorkPerThread + 1);
}

// Calls body(begin, end) on disjoint ranges that together cover [0, count),
// each at least `grain` long (but the last).
template <class Body>
void parallelRanges(std::size_t count, std::size_t grain, Body body) {
  if (count == 0) return;
  if (count < ParallelThreshold) {
    body(std::size_t{0}, count);
    return;
  }
  std::size_t size = std::max(grain, count / (8 * workerCount()) + 1);
  parallelTasks((count + size - 1) / size,
                [&](std::size_t task) { body(task * size, std::min(count, (task + 1) * size)); });
}

// Sorts by `less`, which must be a strict total order (no two items equal),
// so that the result is the same whatever the split: pieces are sorted in
// parallel, then merged pairwise, the pairs of one round in parallel.
template <class Iterator, class Less>
void parallelSort(Iterator first, Iterator last, Less less) {
  std::size_t count = static_cast<std::size_t>(last - first);
  std::size_t pieces = std::min(workerCount(), count / (ParallelThreshold / 2) + 1);
  if (pieces <= 1) {
    std::sort(first, last, less);
    return;
  }
  std::vector<std::size_t> bounds(pieces + 1);
  for (std::size_t p = 0; p <= pieces; ++p)
    bounds[p] = count / pieces * p + std::min(p, count % pieces);
  parallelTasks(pieces,
                [&](std::size_t p) { std::sort(first + bounds[p], first + bounds[p + 1], less); });
  for (std::size_t width = 1; width < pieces; width *= 2) {
    parallelTasks((pieces + 2 * width - 1) / (2 * width), [&](std::size_t pair) {
      std::size_t low = pair * 2 * width;
      std::size_t middle = std::min(pieces, low + width);
      std::size_t high = std::min(pieces, low + 2 * width);
      std::inplace_merge(first + bounds[low], first + bounds[middle], first + bounds[high], less);
    });
  }
}

}  // namespace vemra32

#endif  // VEMRA32_PLATFORM_PARALLEL_H_
