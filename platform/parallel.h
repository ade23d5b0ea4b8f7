// Parallel building blocks over the worker pool, each within a ThreadBudget.
// Results never depend on the number of threads: loops split work into
// independent ranges. Small jobs stay on the
// calling thread, so tiny inputs start no threads at all. Tasks should not
// allocate: big arrays are made by the calling thread, so that a shortage of
// memory is met there.
#ifndef VEMRA32_PLATFORM_PARALLEL_H_
#define VEMRA32_PLATFORM_PARALLEL_H_

#include <algorithm>
#include <cstddef>
#include <vector>

#include "common/tuning.h"
#include "platform/thread_budget.h"
#include "platform/worker_pool.h"

namespace vemra32 {

// [0, count) cut into `parts` ranges whose sizes differ by at most one, in
// order: part p is [begin(p), end(p)). Precondition: parts >= 1.
struct EvenSplit {
  std::size_t count;
  std::size_t parts;

  std::size_t begin(std::size_t part) const {
    return count / parts * part + std::min(part, count % parts);
  }
  std::size_t end(std::size_t part) const { return begin(part + 1); }
};

// Calls body(task) once for every task in [0, count), as independent pieces
// of work on at most budget.threads() threads. For a few big tasks: the
// caller sizes them.
template <class Body>
void parallelTasks(ThreadBudget budget, std::size_t count, Body body) {
  runOnPool(
      budget.threads(), count,
      [](void* context, std::size_t task) { (*static_cast<Body*>(context))(task); }, &body);
}

// Calls body(begin, end) on disjoint ranges that together cover [0, count),
// each at least `grain` long (but the last); below ParallelThreshold items
// one range on the calling thread.
template <class Body>
void parallelRanges(ThreadBudget budget, std::size_t count, std::size_t grain, Body body) {
  if (count == 0) return;
  if (count < ParallelThreshold) {
    body(std::size_t{0}, count);
    return;
  }
  std::size_t size = rangeSize(count, budget.threads(), grain);
  parallelTasks(budget, (count + size - 1) / size,
                [&](std::size_t task) { body(task * size, std::min(count, (task + 1) * size)); });
}

// Makes one array of what the `parts` parts of a job produce, in part order,
// in two parallel passes: countOf(part) tells how many items the part makes,
// then the array is made at its exact size on the calling thread and
// fill(part, first) writes exactly that many items from `first` on; it is
// not called for a part that makes none.
template <class Vector, class CountOf, class Fill>
Vector concatenateParts(ThreadBudget budget, std::size_t parts, CountOf countOf, Fill fill) {
  std::vector<std::size_t> firstOf(parts + 1, 0);
  parallelTasks(budget, parts, [&](std::size_t part) { firstOf[part + 1] = countOf(part); });
  for (std::size_t part = 0; part < parts; ++part) firstOf[part + 1] += firstOf[part];
  Vector items(firstOf[parts]);
  if (items.empty()) return items;
  parallelTasks(budget, parts, [&](std::size_t part) {
    if (firstOf[part] != firstOf[part + 1]) fill(part, items.data() + firstOf[part]);
  });
  return items;
}

}  // namespace vemra32

#endif  // VEMRA32_PLATFORM_PARALLEL_H_
