#include "records/compare.h"

#include <algorithm>
#include <cstring>

#include "records/key_rules.h"

namespace vemra32 {

int compareBytes(std::string_view a, std::string_view b) {
  std::size_t common = std::min(a.size(), b.size());
  if (common != 0) {
    if (int order = std::memcmp(a.data(), b.data(), common); order != 0) return order;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

int comparePrefix(std::string_view newKey, std::string_view placedKey, std::int32_t length) {
  std::size_t cut = length > 0 ? static_cast<std::size_t>(length) : 0;
  return compareBytes(newKey.substr(0, cut), placedKey.substr(0, cut));
}

int compareNumbers(std::int32_t a, std::int32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

int compareKeys(const Settings& settings, std::string_view newKey, std::string_view placedKey,
                std::int32_t passwordKeyLength) {
  if (settings.numericKeys) return compareNumbers(parseNumber(newKey), parseNumber(placedKey));
  if (settings.passwordKeys) return comparePrefix(newKey, placedKey, passwordKeyLength);
  return compareBytes(newKey, placedKey);
}

}  // namespace vemra32
