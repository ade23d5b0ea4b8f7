// SortEntry is the compact form in which a record is sorted: a 64-bit head
// that decides most comparisons alone, and the place of the line and its key
// in the text store. Entries point into the text store by offset; the store
// must outlive every comparison.
#ifndef VEMRA32_RECORDS_SORT_ENTRY_H_
#define VEMRA32_RECORDS_SORT_ENTRY_H_

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/line_ref.h"
#include "records/compare.h"

namespace vemra32 {

struct SortEntry {
  // Byte keys: the first eight key bytes, big-endian, zero-padded. Numeric
  // keys: the value with its sign bit flipped, so that unsigned order is
  // numeric order.
  std::uint64_t head;
  // offset << 24 | line length << 12 | key offset within the line. Ordered by
  // offset first, so comparing `place` is comparing input positions.
  std::uint64_t place;

  static constexpr std::uint64_t MaxOffset = (std::uint64_t{1} << 40) - 1;

  std::uint64_t offset() const { return place >> 24; }
  std::uint32_t lineLength() const { return static_cast<std::uint32_t>(place >> 12) & 0xfff; }
  std::uint32_t keyOffset() const { return static_cast<std::uint32_t>(place) & 0xfff; }
  std::uint32_t keyLength() const { return lineLength() - keyOffset(); }
  LineRef line() const { return LineRef(offset(), lineLength()); }
  std::string_view key(const char* text) const {
    return {text + offset() + keyOffset(), keyLength()};
  }
};

inline std::uint64_t placeOf(LineRef line, std::uint32_t keyOffset) {
  return line.offset() << 24 | std::uint64_t{line.length()} << 12 | keyOffset;
}

inline std::uint64_t byteHead(std::string_view key) {
  if (std::endian::native == std::endian::little && key.size() >= 8) {
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, key.data(), 8);
    return __builtin_bswap64(bytes);
  }
  unsigned char bytes[8] = {};
  std::memcpy(bytes, key.data(), std::min<std::size_t>(key.size(), 8));
  std::uint64_t head = 0;
  for (unsigned char byte : bytes) head = head << 8 | byte;
  return head;
}

// byteHead(key), where the bytes after a short key up to `end` may be read
// (their values do not matter).
inline std::uint64_t byteHeadWithin(std::string_view key, const char* end) {
  if (std::endian::native == std::endian::little && end - key.data() >= 8) {
    // The head bits that the first 0 to 8 key bytes fill.
    static constexpr std::uint64_t Kept[9] = {0,
                                              0xff00000000000000,
                                              0xffff000000000000,
                                              0xffffff0000000000,
                                              0xffffffff00000000,
                                              0xffffffffff000000,
                                              0xffffffffffff0000,
                                              0xffffffffffffff00,
                                              0xffffffffffffffff};
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, key.data(), 8);
    return __builtin_bswap64(bytes) & Kept[std::min<std::size_t>(key.size(), 8)];
  }
  return byteHead(key);
}

inline std::uint64_t numericHead(std::int32_t value) {
  return static_cast<std::uint32_t>(value) ^ 0x80000000u;
}

// Byte order of the keys of two entries whose heads are equal (so the keys
// agree in their first eight bytes, as far as they reach).
inline int compareTails(const SortEntry& a, const SortEntry& b, const char* text) {
  return compareBytesAfter(a.key(text), b.key(text), 8);
}

// Orders entries by byte key (descending when Reverse), equal keys by input
// position. A strict total order.
template <bool Reverse>
struct ByteKeyLess {
  const char* text;
  bool operator()(const SortEntry& a, const SortEntry& b) const {
    if (a.head != b.head) return (a.head < b.head) != Reverse;
    int order = compareTails(a, b, text);
    if (order != 0) return (order < 0) != Reverse;
    return a.place < b.place;
  }
};

// Orders entries by numeric head (descending when Reverse), equal values by
// input position.
template <bool Reverse>
struct NumericKeyLess {
  bool operator()(const SortEntry& a, const SortEntry& b) const {
    if (a.head != b.head) return (a.head < b.head) != Reverse;
    return a.place < b.place;
  }
};

}  // namespace vemra32

#endif  // VEMRA32_RECORDS_SORT_ENTRY_H_
