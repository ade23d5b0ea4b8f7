// A sort in place of small trivially copyable items by an unsigned integer
// key that each item yields, no two items the same key: a most-significant-
// digit radix sort, eight bits a step from the highest bit where keys
// differ, each step an in-place distribution (flagSort), and small classes by
// comparison. The classes of the first step are sorted in parallel. It takes
// no memory beside the items, which the caller owns. Items of equal keys
// would end in any order.
#ifndef VEMRA32_RECORDS_SORT_DISTINCT_KEY_SORT_H_
#define VEMRA32_RECORDS_SORT_DISTINCT_KEY_SORT_H_

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "common/tuning.h"
#include "platform/parallel.h"
#include "platform/thread_budget.h"
#include "records/sort/in_place_distribution.h"

namespace vemra32 {
namespace distinct_key_detail {

// Classes of at most this many items are sorted by comparison.
inline constexpr std::size_t ComparedItems = 32;

// The shift of the step that sorts by the eight bits below bit `width`, or
// by the lowest eight. A step may look again at bits the step before sorted
// by: within one of its classes they agree.
inline unsigned stepShift(unsigned width) { return width <= 8 ? 0 : width - 8; }

template <class Item, class KeyOf>
void sortFromShift(std::span<Item> items, const KeyOf& keyOf, unsigned shift);

// One step: spreads `items` (more than ComparedItems) by their key bits
// [shift, shift + 8), then has forEachClass(256, sortClass) sort every class
// by the bits below.
template <class Item, class KeyOf, class ForEachClass>
void sortByStep(std::span<Item> items, const KeyOf& keyOf, unsigned shift,
                ForEachClass forEachClass) {
  std::array<std::size_t, 257> bounds;
  flagSort<256>(
      items.data(), items.size(),
      [&](const Item& item) { return static_cast<std::size_t>(keyOf(item) >> shift) & 0xff; },
      bounds.data());
  if (shift == 0) return;
  forEachClass(256, [&](std::size_t c) {
    if (bounds[c + 1] - bounds[c] >= 2) {
      sortFromShift(items.subspan(bounds[c], bounds[c + 1] - bounds[c]), keyOf, stepShift(shift));
    }
  });
}

// Sorts `items`, whose keys agree above bit `shift` + 8, by their bits from
// there down, on the calling thread.
template <class Item, class KeyOf>
void sortFromShift(std::span<Item> items, const KeyOf& keyOf, unsigned shift) {
  if (items.size() <= ComparedItems) {
    std::sort(items.begin(), items.end(),
              [&](const Item& a, const Item& b) { return keyOf(a) < keyOf(b); });
    return;
  }
  sortByStep(items, keyOf, shift, [](std::size_t classes, const auto& sortClass) {
    for (std::size_t c = 0; c < classes; ++c) sortClass(c);
  });
}

}  // namespace distinct_key_detail

// KeyOf: an unsigned integer of at most 64 bits (const Item&), callable on
// several threads at once. Sorted on the threads of `budget`.
template <class Item, class KeyOf>
void sortByDistinctKeys(std::span<Item> items, KeyOf keyOf, ThreadBudget budget = {}) {
  using namespace distinct_key_detail;
  static_assert(std::is_trivially_copyable_v<Item>);
  if (items.size() < 2) return;
  auto [least, most] =
      std::minmax_element(items.begin(), items.end(),
                          [&](const Item& a, const Item& b) { return keyOf(a) < keyOf(b); });
  // Above this width every key has the bits of the least and the most.
  const auto width = static_cast<unsigned>(std::bit_width(keyOf(*least) ^ keyOf(*most)));
  const unsigned shift = stepShift(width);
  const bool parallel = budget.threads() > 1 && items.size() > ComparedItems &&
                        (items.size() >= ParallelThreshold || !budget.sizedToWork());
  if (!parallel) return sortFromShift(items, keyOf, shift);
  sortByStep(items, keyOf, shift, [budget](std::size_t classes, const auto& sortClass) {
    parallelTasks(budget, classes, sortClass);
  });
}

}  // namespace vemra32

#endif  // VEMRA32_RECORDS_SORT_DISTINCT_KEY_SORT_H_
