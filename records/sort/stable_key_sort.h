// A stable sort of small trivially copyable items by an unsigned integer key
// that each item yields: a least-significant-digit radix sort, eleven key
// bits a pass, counted and moved between the items and room of its own as
// big. Items of equal keys keep their order. Only the digits up to the
// highest key bit set are passed over, and a digit all items share is not
// moved. The caller owns the items; the room is the sort's.
#ifndef VEMRA32_RECORDS_SORT_STABLE_KEY_SORT_H_
#define VEMRA32_RECORDS_SORT_STABLE_KEY_SORT_H_

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>

#include "platform/raw_vector.h"

namespace vemra32 {
namespace stable_key_detail {

inline constexpr unsigned DigitBits = 11;
inline constexpr std::size_t DigitValues = std::size_t{1} << DigitBits;

using Counts = std::array<std::size_t, DigitValues>;

inline std::size_t digitOf(std::uint64_t key, unsigned shift) {
  return static_cast<std::size_t>(key >> shift) & (DigitValues - 1);
}

// Moves `from` to `into` by the digit at `shift`, keeping the order within a
// digit; false, with nothing moved, where every item has the same digit.
template <class Item, class KeyOf>
bool moveByDigit(std::span<const Item> from, Item* into, KeyOf& keyOf, unsigned shift) {
  Counts next{};
  for (const Item& item : from) ++next[digitOf(keyOf(item), shift)];
  if (std::find(next.begin(), next.end(), from.size()) != next.end()) return false;
  std::size_t start = 0;
  for (std::size_t& count : next) start += std::exchange(count, start);
  for (const Item& item : from) into[next[digitOf(keyOf(item), shift)]++] = item;
  return true;
}

}  // namespace stable_key_detail

// KeyOf: an unsigned integer of at most 64 bits (const Item&).
template <class Item, class KeyOf>
void sortByKeyStably(std::span<Item> items, KeyOf keyOf) {
  static_assert(std::is_trivially_copyable_v<Item>);
  using namespace stable_key_detail;
  if (items.size() < 2) return;
  std::uint64_t keyBits = 0;
  for (const Item& item : items) keyBits |= keyOf(item);
  const auto width = static_cast<unsigned>(std::bit_width(keyBits));
  RawVector<Item> room(items.size());
  std::span<Item> from = items;
  std::span<Item> into(room.data(), room.size());
  for (unsigned shift = 0; shift < width; shift += DigitBits) {
    if (moveByDigit<Item>(from, into.data(), keyOf, shift)) std::swap(from, into);
  }
  if (from.data() != items.data()) std::copy(from.begin(), from.end(), items.begin());
}

}  // namespace vemra32

#endif  // VEMRA32_RECORDS_SORT_STABLE_KEY_SORT_H_
