// The rules that turn a line into its sort key: skipping blank-separated
// fields, moving to the password field, and reading a key as a number. All
// functions work on views and return views into the same bytes.
#ifndef VEMRA32_RECORDS_KEY_RULES_H_
#define VEMRA32_RECORDS_KEY_RULES_H_

#include <cstdint>
#include <string_view>

#include "common/settings.h"

namespace vemra32 {

// Reads a decimal number from the start of `text`: white space (tab, LF, VT,
// FF, CR, space), one optional sign, then digits up to the first non-digit.
// No digits gives 0; values outside the 32-bit signed range clamp to it.
std::int32_t parseNumber(std::string_view text);

// parseNumber(key), where `key` lies within `readable`, whose bytes around it
// may be read (their values do not matter). Faster where 16 bytes before and
// after the key's start are readable.
std::int32_t parseNumberWithin(std::string_view key, std::string_view readable);

// A blank separates fields: NUL, 0x01-0x20 and 0x80-0xFF. Word bytes are
// 0x21-0x7F.
inline bool isBlank(unsigned char byte) { return byte <= 0x20 || byte >= 0x80; }

// The key after `fields` blank-separated fields have been skipped: it begins at
// the first byte of the next word, or is empty when the key has no more words.
// `fields` <= 0 skips nothing.
std::string_view skipKeyFields(std::string_view key, std::int32_t fields);

struct PasswordKey {
  std::string_view key;      // from the password field to the end of the line
  std::int32_t fieldLength;  // bytes of the password field
};

// Moves past the first colon of `text` (to the end when there is none); the
// field runs to the next colon or the end.
PasswordKey locatePasswordKey(std::string_view text);

struct KeyLocation {
  std::string_view key;
  std::int32_t passwordKeyLength = 0;  // meaningful only with passwordKeys
};

// The full key rule of one line under `settings`.
KeyLocation locateKey(std::string_view text, const Settings& settings);

// True when the line is dropped from a virus list: it holds ":\" somewhere.
bool containsDosPath(std::string_view text);

}  // namespace vemra32

#endif  // VEMRA32_RECORDS_KEY_RULES_H_
