#include "records/key_rules.h"

#include <algorithm>
#include <limits>

namespace vemra32 {
namespace {

bool isNumberSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::int32_t parseNumber(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && isNumberSpace(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  for (; at < text.size() && isDigit(text[at]); ++at) {
    magnitude = std::min(limit, magnitude * 10 + (text[at] - '0'));
  }
  if (negative) return static_cast<std::int32_t>(-magnitude);
  return static_cast<std::int32_t>(std::min(magnitude, limit - 1));
}

std::string_view skipKeyFields(std::string_view key, std::int32_t fields) {
  auto blank = [](char c) { return isBlank(static_cast<unsigned char>(c)); };
  const char* at = key.data();
  const char* end = at + key.size();
  for (std::int32_t done = 0; done < fields && at != end; ++done) {
    at = std::find_if_not(at, end, blank);
    at = std::find_if(at, end, blank);
    at = std::find_if_not(at, end, blank);
  }
  return {at, static_cast<std::size_t>(end - at)};
}

PasswordKey locatePasswordKey(std::string_view text) {
  std::size_t colon = text.find(':');
  std::string_view key =
      colon == std::string_view::npos ? text.substr(text.size()) : text.substr(colon + 1);
  std::size_t fieldEnd = std::min(key.find(':'), key.size());
  return {key, static_cast<std::int32_t>(fieldEnd)};
}

KeyLocation locateKey(std::string_view text, const Settings& settings) {
  KeyLocation location{text};
  if (settings.passwordKeys) {
    PasswordKey password = locatePasswordKey(text);
    location = {password.key, password.fieldLength};
  }
  location.key = skipKeyFields(location.key, settings.skipFields);
  return location;
}

bool containsDosPath(std::string_view text) { return text.find(":\\") != std::string_view::npos; }

}  // namespace vemra32
