// The heads of a run of the byte-key sort: what one pass over them finds
// (Spread), the head bytes all keys share (skipShared), the loading of the
// next eight key bytes into them once a run has used up its eight, and the
// head a run gets back when it is sorted (HeadBack). The entries and the text
// belong to the caller.
#ifndef VEMRA32_RECORDS_SORT_RUN_HEADS_H_
#define VEMRA32_RECORDS_SORT_RUN_HEADS_H_

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/tuning.h"
#include "records/sort/radix_step.h"
#include "records/sort_entry.h"

namespace vemra32::byte_key {

// What one pass over a run finds: the head bits in which some entry differs
// from the first, and the shortest key.
struct Spread {
  std::uint64_t differing = 0;
  std::uint32_t shortest = UINT32_MAX;
  void add(const SortEntry& first, const SortEntry& e) {
    differing |= e.head ^ first.head;
    shortest = std::min(shortest, e.keyLength());
  }
  void add(const Spread& other) {
    differing |= other.differing;
    shortest = std::min(shortest, other.shortest);
  }
};

// The spread of a run, from one pass over it.
inline Spread spreadOf(const SortEntry* first, const SortEntry* last) {
  Spread spread;
  for (const SortEntry* e = first; e != last; ++e) spread.add(*first, *e);
  return spread;
}

// Moves `level` past the head bytes in which all keys of the run agree and
// that no key ends in.
inline Level skipShared(Level level, const Spread& spread) {
  std::uint32_t agreeing = spread.differing == 0
                               ? 8
                               : static_cast<std::uint32_t>(std::countl_zero(spread.differing)) / 8;
  std::uint32_t room = spread.shortest - level.prefix();
  level.byte = std::max(level.byte, std::min(agreeing, level.byte + std::min(room, 8u)));
  return level;
}

// The head of the bytes of `key` from `skip` on, where 8 <= skip <=
// key.size(): the eight bytes that end a key shorter than skip + 8 lie
// inside it, so every head is one load.
inline std::uint64_t headAfter(std::string_view key, std::size_t skip) {
  const std::size_t left = key.size() - skip;
  if (left >= 8) return byteHead(key.substr(skip, 8));
  if (left == 0) return 0;
  return byteHead(key.substr(key.size() - 8)) << (64 - 8 * left);
}

// Loads the heads of a run whose keys agree in their first 8 * depth bytes
// (depth >= 1) with the eight key bytes that follow.
inline void loadHeads(SortEntry* first, SortEntry* last, const char* text, std::uint32_t depth) {
  constexpr auto Ahead = static_cast<std::ptrdiff_t>(HeadPrefetchDistance);
  const std::size_t skip = std::size_t{8} * depth;
  for (SortEntry* e = first; e != last; ++e) {
    if (last - e > Ahead)
      __builtin_prefetch(text + e[Ahead].offset() + e[Ahead].keyOffset() + skip);
    e->head = headAfter(e->key(text), skip);
  }
}

// Asks for the key bytes after the first `known` of every entry of a tie
// before it is settled: settling reads them, and their lines lie all over
// the text, so the misses overlap instead of coming one by one.
inline void askForTails(const SortEntry* first, const SortEntry* last, const char* text,
                        std::uint32_t known) {
  for (const SortEntry* e = first; e != last; ++e) {
    __builtin_prefetch(text + e->offset() + e->keyOffset() + std::min(known, e->keyLength()));
  }
}

// The head that the entries of a run had before deeper heads were loaded
// into them, which they get back when the run is sorted; none while the run
// has loaded none.
struct HeadBack {
  std::uint64_t head = 0;
  bool due = false;

  // The head back for a run whose common head is `head` and that is about to
  // load deeper ones: its own, unless an enclosing run's is due already.
  HeadBack before(std::uint64_t runHead) const { return due ? *this : HeadBack{runHead, true}; }

  void apply(SortEntry* first, SortEntry* last) const {
    if (!due) return;
    for (SortEntry* e = first; e != last; ++e) e->head = head;
  }
};

}  // namespace vemra32::byte_key

#endif  // VEMRA32_RECORDS_SORT_RUN_HEADS_H_
