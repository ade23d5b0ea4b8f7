/*
 * Compares two keys under exactly one rule, chosen by the settings, and tells whether the new key
 * is below, equal to or above the placed one.
 */
#include "tests/reference/tree_compare.h"

#include "records/compare.h"
#include "records/key_rules.h"

namespace vemra32 {

int comparePrefix(std::string_view newKey, std::string_view placedKey, std::int32_t length) {
  // substr stops at a key's end, so a longer length takes the whole key; zero or less leaves two
  // empty strings, which are equal.
  std::size_t cut = length > 0 ? static_cast<std::size_t>(length) : 0;
  return compareBytes(newKey.substr(0, cut), placedKey.substr(0, cut));
}

int compareKeys(const Settings& settings, std::string_view newKey, std::string_view placedKey,
                std::int32_t passwordKeyLength) {
  if (settings.numericKeys) return compareNumbers(parseNumber(newKey), parseNumber(placedKey));
  if (settings.passwordKeys) return comparePrefix(newKey, placedKey, passwordKeyLength);
  return compareBytes(newKey, placedKey);
}

}  // namespace vemra32
