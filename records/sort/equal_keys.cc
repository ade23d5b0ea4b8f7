/*
 * Puts a run of equal-key entries in input order, taking the cheapest way that fits: one shared
 * place when keys are whole lines, nothing when already in order, else a comparison or byte-wise
 * radix sort. The radix path orders by offset and the comparison path by place, so both must rank
 * entries alike.
 */
#include "records/sort/equal_keys.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>

#include "common/tuning.h"

namespace vemra32::byte_key {
namespace {

bool byPlace(const SortEntry& a, const SortEntry& b) { return a.place < b.place; }

bool keyIsWholeLine(const SortEntry& e) { return e.keyOffset() == 0; }

// Sorts the `count` entries from `first` on by their offsets in the text, a
// byte of the offset at a time, by way of `scratch`.
void sortByOffset(SortEntry* first, std::size_t count, SortEntry* scratch) {
  auto [lowest, highest] = std::minmax_element(
      first, first + count,
      [](const SortEntry& a, const SortEntry& b) { return a.offset() < b.offset(); });
  const std::uint64_t low = lowest->offset();
  const std::uint64_t range = highest->offset() - low;
  SortEntry* from = first;
  SortEntry* into = scratch;
  // Offsets count from the lowest, so the spread sets the number of passes: a range of 70000 takes
  // three. The first pass runs even for range 0.
  for (unsigned shift = 0; shift == 0 || range >> shift != 0; shift += 8) {
    auto byteOf = [&](const SortEntry& e) { return ((e.offset() - low) >> shift) & 0xff; };
    std::array<std::size_t, 256> next{};
    for (const SortEntry* e = from; e != from + count; ++e) ++next[byteOf(*e)];
    std::size_t total = 0;
    // Counts become starting slots: 2, 0, 3 turn into 0, 2, 2.
    for (std::size_t& slot : next) total += std::exchange(slot, total);
    // Reading forwards keeps ties in the order of the lower bytes.
    for (const SortEntry* e = from; e != from + count; ++e) into[next[byteOf(*e)]++] = *e;
    std::swap(from, into);
  }
  // After an odd number of passes the result lies in scratch.
  if (from != first) std::memcpy(first, from, count * sizeof(SortEntry));
}

}  // namespace

// The run must not be empty, since first + 1 would pass last.
void sortByPlace(SortEntry* first, SortEntry* last, std::span<SortEntry> scratch) {
  if (std::all_of(first, last, keyIsWholeLine)) {
    std::for_each(first + 1, last, [first](SortEntry& e) { e.place = first->place; });
    return;
  }
  if (std::is_sorted(first, last, byPlace)) return;
  auto count = static_cast<std::size_t>(last - first);
  if (count < SmallPlaceGroup || scratch.size() < count) return std::sort(first, last, byPlace);
  sortByOffset(first, count, scratch.data());
}

}  // namespace vemra32::byte_key
