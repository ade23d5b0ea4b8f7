// A parallel merge sort of a contiguous range of trivially copyable items by
// a strict total order, within a ThreadBudget: the result never depends on
// the number of threads. The big buckets of the password mode and of the
// comparison sorts go through it.
#ifndef VEMRA32_RECORDS_SORT_PARALLEL_SORT_H_
#define VEMRA32_RECORDS_SORT_PARALLEL_SORT_H_

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <type_traits>

#include "common/tuning.h"
#include "platform/parallel.h"
#include "platform/thread_budget.h"
#include "platform/try_allocate.h"

namespace vemra32 {

// Merges the sorted runs [first, middle) and [middle, last) in place, with
// the shorter run moved to `aside` first (room for (last - first) / 2 items).
template <class Item, class Less>
void mergeRuns(Item* first, Item* middle, Item* last, Item* aside, Less less) {
  if (middle - first <= last - middle) {
    Item* asideEnd = std::copy(first, middle, aside);
    Item* right = middle;
    Item* out = first;
    while (aside != asideEnd && right != last) *out++ = less(*right, *aside) ? *right++ : *aside++;
    std::copy(aside, asideEnd, out);  // what is left of the right run is in place
    return;
  }
  Item* asideEnd = std::copy(middle, last, aside);
  Item* left = middle;
  Item* out = last;
  while (left != first && asideEnd != aside) {
    *--out = less(asideEnd[-1], left[-1]) ? *--left : *--asideEnd;
  }
  std::copy_backward(aside, asideEnd, out);  // what is left of the left run is in place
}

// Sorts the contiguous range [begin, end) by `less`, a strict total order
// (no two items equal), so that the result is the same whatever the split:
// pieces are sorted in parallel, then merged pairwise, the pairs of one round
// in parallel. The room for merging (half the items) is asked of the system
// on the calling thread (tryAllocate): when it cannot be had, one thread
// sorts everything, which needs no room.
template <std::contiguous_iterator Iterator, class Less>
void parallelSort(ThreadBudget budget, Iterator begin, Iterator end, Less less) {
  using Item = std::iter_value_t<Iterator>;
  static_assert(std::is_trivially_copyable_v<Item>);
  Item* first = std::to_address(begin);
  auto count = static_cast<std::size_t>(end - begin);
  std::size_t pieces = mergeSortPieces(count, budget.threads());
  TriedArray<Item> room;
  if (pieces > 1) room = tryAllocate<Item>(count / 2);
  if (room == nullptr) {
    std::sort(first, first + count, less);
    return;
  }
  EvenSplit split{count, pieces};
  parallelTasks(budget, pieces, [&](std::size_t p) {
    std::sort(first + split.begin(p), first + split.end(p), less);
  });
  for (std::size_t width = 1; width < pieces; width *= 2) {
    parallelTasks(budget, (pieces + 2 * width - 1) / (2 * width), [&](std::size_t pair) {
      std::size_t low = split.begin(pair * 2 * width);
      std::size_t middle = split.begin(std::min(pieces, pair * 2 * width + width));
      std::size_t high = split.begin(std::min(pieces, pair * 2 * width + 2 * width));
      // Pairs are disjoint, so their halves of the room are too.
      mergeRuns(first + low, first + middle, first + high, room.get() + low / 2, less);
    });
  }
}

}  // namespace vemra32

#endif  // VEMRA32_RECORDS_SORT_PARALLEL_SORT_H_
