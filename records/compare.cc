/*
 * Compares keys as bytes or as numbers, the latter without a subtraction, which could overflow.
 */
#include "records/compare.h"

#include <algorithm>
#include <cstring>

namespace vemra32 {

int compareBytes(std::string_view a, std::string_view b) {
  std::size_t common = std::min(a.size(), b.size());
  // An empty view may have null data, which memcmp must not get even for zero bytes.
  if (common != 0) {
    if (int order = std::memcmp(a.data(), b.data(), common); order != 0) return order;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

int compareNumbers(std::int32_t a, std::int32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace vemra32
