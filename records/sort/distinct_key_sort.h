// A sort in place of small trivially copyable items by an unsigned integer
// key that each item yields, no two items the same key: a most-significant-
// byte radix sort, a byte a step, each step an in-place distribution
// (flagSort), and small classes by comparison. It takes no memory beside the
// items, which the caller owns. Items of equal keys would end in any order.
#ifndef VEMRA32_RECORDS_SORT_DISTINCT_KEY_SORT_H_
#define VEMRA32_RECORDS_SORT_DISTINCT_KEY_SORT_H_

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "records/sort/in_place_distribution.h"

namespace vemra32 {
namespace distinct_key_detail {

// Classes of at most this many items are sorted by comparison.
inline constexpr std::size_t ComparedItems = 32;

// Sorts `items`, whose keys agree above bit `shift` + 8, by their bits from
// there down.
template <class Item, class KeyOf>
void sortFromByte(std::span<Item> items, KeyOf& keyOf, unsigned shift) {
  if (items.size() <= ComparedItems) {
    std::sort(items.begin(), items.end(),
              [&](const Item& a, const Item& b) { return keyOf(a) < keyOf(b); });
    return;
  }
  std::array<std::size_t, 257> bounds;
  flagSort<256>(
      items.data(), items.size(),
      [&](const Item& item) { return static_cast<std::size_t>(keyOf(item) >> shift) & 0xff; },
      bounds.data());
  if (shift == 0) return;
  for (std::size_t c = 0; c < 256; ++c) {
    if (bounds[c + 1] - bounds[c] >= 2) {
      sortFromByte(items.subspan(bounds[c], bounds[c + 1] - bounds[c]), keyOf, shift - 8);
    }
  }
}

}  // namespace distinct_key_detail

// KeyOf: an unsigned integer of at most 64 bits (const Item&).
template <class Item, class KeyOf>
void sortByDistinctKeys(std::span<Item> items, KeyOf keyOf) {
  static_assert(std::is_trivially_copyable_v<Item>);
  if (items.size() < 2) return;
  std::uint64_t keyBits = 0;
  for (const Item& item : items) keyBits |= keyOf(item);
  const auto width = static_cast<unsigned>(std::bit_width(keyBits));
  const unsigned topShift = width <= 8 ? 0 : (width - 1) / 8 * 8;
  distinct_key_detail::sortFromByte(items, keyOf, topShift);
}

}  // namespace vemra32

#endif  // VEMRA32_RECORDS_SORT_DISTINCT_KEY_SORT_H_
