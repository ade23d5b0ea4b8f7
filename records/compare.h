// Key comparisons. Every comparison returns a negative number, zero or a
// positive number as its first key is smaller than, equal to or greater than
// its second. Bytes compare as unsigned values; a key that is a proper prefix
// of another is the smaller.
#ifndef VEMRA32_RECORDS_COMPARE_H_
#define VEMRA32_RECORDS_COMPARE_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vemra32 {

int compareBytes(std::string_view a, std::string_view b);

// compareBytes for keys known to agree in their first `known` bytes (or up
// to the end of the shorter one): only the bytes after those are looked at.
inline int compareBytesAfter(std::string_view a, std::string_view b, std::size_t known) {
  std::size_t skip = std::min({known, a.size(), b.size()});
  std::size_t common = std::min(a.size(), b.size()) - skip;
  if (common != 0) {
    if (int order = std::memcmp(a.data() + skip, b.data() + skip, common); order != 0) return order;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

int compareNumbers(std::int32_t a, std::int32_t b);

}  // namespace vemra32

#endif  // VEMRA32_RECORDS_COMPARE_H_
