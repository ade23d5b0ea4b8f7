// Runs of the byte-key sort whose keys are all equal: telling them
// (sameKeys), and putting them in input order (sortByPlace). The entries and
// the text belong to the caller.
#ifndef VEMRA32_RECORDS_SORT_EQUAL_KEYS_H_
#define VEMRA32_RECORDS_SORT_EQUAL_KEYS_H_

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

#include "records/sort_entry.h"

namespace vemra32::byte_key {

// True when all keys of the run are equal. REQUIRES: they agree in their
// first `known` bytes; the run is not empty.
inline bool sameKeys(const SortEntry* first, const SortEntry* last, const char* text,
                     std::uint32_t known) {
  std::uint32_t length = first->keyLength();
  if (std::any_of(first + 1, last, [&](const SortEntry& e) { return e.keyLength() != length; }))
    return false;
  if (length <= known) return true;
  const char* key = text + first->offset() + first->keyOffset() + known;
  return std::all_of(first + 1, last, [&](const SortEntry& e) {
    return std::memcmp(text + e.offset() + e.keyOffset() + known, key, length - known) == 0;
  });
}

// Puts entries with equal keys in input order. Where every key is its whole
// line the lines are the same bytes, so their order cannot be seen and is
// left as it is; every entry then names the first one's line, so that
// writing them out reads one place of the text instead of many. Groups of
// SmallPlaceGroup entries or more are sorted by their offsets in the text,
// a byte at a time from the lowest, each byte by a counting pass and a
// stable move by way of `scratch` (where it has room for them); smaller ones
// by comparison.
void sortByPlace(SortEntry* first, SortEntry* last, std::span<SortEntry> scratch);

}  // namespace vemra32::byte_key

#endif  // VEMRA32_RECORDS_SORT_EQUAL_KEYS_H_
