// Parallel building blocks. With oneTBB they spread work over all cores; built
// without it they run the same code on one thread. Results never depend on
// the number of threads: sorting takes a strict total order, and loops split
// work into independent ranges.
#ifndef VEMRA32_PLATFORM_PARALLEL_H_
#define VEMRA32_PLATFORM_PARALLEL_H_

#include <algorithm>
#include <cstddef>

#if VEMRA32_HAVE_TBB
#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/parallel_sort.h>
#include <oneapi/tbb/task_arena.h>
#endif

namespace vemra32 {

// Below this many items the work stays on the calling thread.
inline constexpr std::size_t ParallelThreshold = 1 << 15;

// Sorts by `less`, which must be a strict total order (no two items equal),
// so that the result is the same whatever the split.
template <class Iterator, class Less>
void parallelSort(Iterator first, Iterator last, Less less) {
#if VEMRA32_HAVE_TBB
  if (static_cast<std::size_t>(last - first) >= ParallelThreshold) {
    oneapi::tbb::parallel_sort(first, last, less);
    return;
  }
#endif
  std::sort(first, last, less);
}

// Calls body(begin, end) on disjoint ranges that together cover [0, count).
template <class Body>
void parallelRanges(std::size_t count, std::size_t grain, Body body) {
#if VEMRA32_HAVE_TBB
  if (count >= ParallelThreshold) {
    oneapi::tbb::parallel_for(oneapi::tbb::blocked_range<std::size_t>(0, count, grain),
                              [&](const oneapi::tbb::blocked_range<std::size_t>& range) {
                                body(range.begin(), range.end());
                              });
    return;
  }
#endif
  (void)grain;
  if (count != 0) body(std::size_t{0}, count);
}

// Calls body(task) once for every task in [0, count), as independent pieces
// of work on any threads. For a few big tasks: the caller sizes them.
template <class Body>
void parallelTasks(std::size_t count, Body body) {
#if VEMRA32_HAVE_TBB
  if (count > 1) {
    oneapi::tbb::parallel_for(std::size_t{0}, count, [&](std::size_t task) { body(task); });
    return;
  }
#endif
  for (std::size_t task = 0; task < count; ++task) body(task);
}

// How many threads parallel work may use; 1 without oneTBB.
inline std::size_t workerCount() {
#if VEMRA32_HAVE_TBB
  return static_cast<std::size_t>(oneapi::tbb::this_task_arena::max_concurrency());
#else
  return 1;
#endif
}

}  // namespace vemra32

#endif  // VEMRA32_PLATFORM_PARALLEL_H_
