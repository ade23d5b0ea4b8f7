// One radix step of the byte-key sort: where a run stands in its keys
// (Level), the 257 digits of the key byte it is spread by (DigitAt), and the
// grouping of a run by digit, in place or keeping the order within each digit
// by way of scratch. The entries belong to the caller; a step only moves them.
#ifndef VEMRA32_RECORDS_SORT_RADIX_STEP_H_
#define VEMRA32_RECORDS_SORT_RADIX_STEP_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "records/sort/in_place_distribution.h"
#include "records/sort_entry.h"

namespace vemra32::byte_key {

// A radix step sorts by one key byte into 257 digits: one for the keys that
// end before that byte, one for each byte value.
inline constexpr std::size_t Digits = 257;
// Where each digit begins in a run; the last bound is the run's size.
using Bounds = std::array<std::size_t, Digits + 1>;
using DigitCounts = std::array<std::size_t, Digits>;

// The digit of the keys that end where a step looks: first, or last when
// reversed.
template <bool Reverse>
constexpr std::size_t endedDigit() {
  return Reverse ? Digits - 1 : 0;
}

// Where a run stands in its keys: all keys agree in their first `prefix()`
// bytes and are at least that long, and the heads hold the key bytes from
// 8 * depth on; `byte` (0 to 8) is the first head byte not yet known to agree.
struct Level {
  std::uint32_t depth;
  std::uint32_t byte;
  std::uint32_t prefix() const { return 8 * depth + byte; }
  std::uint32_t known() const { return 8 * (depth + 1); }
};

// The digit of an entry at `level`: keys that end there first (last when
// reversed), then the byte values in order.
template <bool Reverse>
struct DigitAt {
  std::uint32_t prefix;
  unsigned shift;
  explicit DigitAt(Level level) : prefix(level.prefix()), shift(56 - 8 * level.byte) {}
  unsigned operator()(const SortEntry& entry) const {
    if (entry.keyLength() == prefix) return endedDigit<Reverse>();
    auto value = static_cast<unsigned>(entry.head >> shift) & 0xff;
    return Reverse ? 255 - value : value + 1;
  }
};

// Turns the number of entries of every digit, in `next`, into where each
// digit begins, in both `next` and `bounds`; bounds[Digits] is the total.
inline void placeDigits(DigitCounts& next, Bounds& bounds) { placeClasses(next, bounds.data()); }

// Groups the run by digit in place (not keeping the order within a digit);
// bounds[d] is where digit d begins.
template <class DigitOf>
void groupInPlace(SortEntry* first, SortEntry* last, DigitOf digitOf, Bounds& bounds) {
  flagSort<Digits>(first, static_cast<std::size_t>(last - first), digitOf, bounds.data());
}

// Adds the entries of every digit to `counts`. Skewed runs, where most
// entries share one digit, are the common case: four neighbours of one digit
// are counted, and moved (moveByDigit), with one update of its counter.
template <class DigitOf>
void countDigits(const SortEntry* first, const SortEntry* last, DigitOf digitOf,
                 DigitCounts& counts) {
  const SortEntry* e = first;
  for (; last - e >= 4; e += 4) {
    unsigned d = digitOf(e[0]);
    if (d == digitOf(e[1]) && d == digitOf(e[2]) && d == digitOf(e[3])) {
      counts[d] += 4;
    } else {
      ++counts[d];
      ++counts[digitOf(e[1])];
      ++counts[digitOf(e[2])];
      ++counts[digitOf(e[3])];
    }
  }
  for (; e != last; ++e) ++counts[digitOf(*e)];
}

// Copies every entry to into[next[its digit]++], in order.
template <class DigitOf>
void moveByDigit(const SortEntry* first, const SortEntry* last, DigitOf digitOf, DigitCounts& next,
                 SortEntry* into) {
  const SortEntry* e = first;
  for (; last - e >= 4; e += 4) {
    unsigned d = digitOf(e[0]);
    if (d == digitOf(e[1]) && d == digitOf(e[2]) && d == digitOf(e[3])) {
      std::memcpy(into + next[d], e, 4 * sizeof(SortEntry));
      next[d] += 4;
    } else {
      into[next[d]++] = e[0];
      into[next[digitOf(e[1])]++] = e[1];
      into[next[digitOf(e[2])]++] = e[2];
      into[next[digitOf(e[3])]++] = e[3];
    }
  }
  for (; e != last; ++e) into[next[digitOf(*e)]++] = *e;
}

// Groups the run by digit by way of `scratch` (room for the run), keeping the
// order within each digit; bounds[d] is where digit d begins.
template <class DigitOf>
void groupStably(SortEntry* first, SortEntry* last, DigitOf digitOf, Bounds& bounds,
                 SortEntry* scratch) {
  DigitCounts next{};
  countDigits(first, last, digitOf, next);
  placeDigits(next, bounds);
  moveByDigit(first, last, digitOf, next, scratch);
  std::memcpy(first, scratch, bounds[Digits] * sizeof(SortEntry));
}

// The digit with the most entries.
inline std::size_t largestDigit(const Bounds& bounds) {
  std::size_t largest = 0;
  for (std::size_t d = 1; d < Digits; ++d) {
    if (bounds[d + 1] - bounds[d] > bounds[largest + 1] - bounds[largest]) largest = d;
  }
  return largest;
}

}  // namespace vemra32::byte_key

#endif  // VEMRA32_RECORDS_SORT_RADIX_STEP_H_
