#include "records/key_rules.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

namespace vemra32 {
namespace {

bool isNumberSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The number rules on a window of the first 16 bytes of a key, eight bytes a
// step: the white space and the digits are found as bit masks, one bit a
// byte, so that no branch depends on how many there are.
constexpr std::size_t WindowBytes = 16;
constexpr std::uint64_t EveryByte = 0x0101010101010101;
constexpr std::uint64_t HighBits = 0x8080808080808080;

std::uint64_t loadWord(const char* bytes) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// All but the first `count` bytes of a word (0 to 8), as a mask; in two
// shifts, as one of 64 bits is undefined.
constexpr std::uint64_t bytesAfter(std::size_t count) {
  return ~std::uint64_t{0} << (4 * count) << (4 * count);
}

// The high bit of every byte of `word` from `low` to `high` (both below 0x80).
std::uint64_t bytesFrom(std::uint64_t word, unsigned low, unsigned high) {
  const std::uint64_t seven = word & ~HighBits;
  const std::uint64_t atLeastLow = seven + (0x80 - low) * EveryByte;
  const std::uint64_t aboveHigh = seven + (0x7f - high) * EveryByte;
  return atLeastLow & ~aboveHigh & ~word & HighBits;
}

// Bit i for the high bit of byte i.
std::uint32_t bitPerByte(std::uint64_t highBits) {
  return static_cast<std::uint32_t>((highBits >> 7) * 0x0102040810204080 >> 56);
}

std::uint32_t numberSpaces(std::uint64_t word) {
  return bitPerByte(bytesFrom(word, '\t', '\r') | bytesFrom(word, ' ', ' '));
}

std::uint32_t digitBytes(std::uint64_t word) { return bitPerByte(bytesFrom(word, '0', '9')); }

// The value of eight digits, the first (most significant) in the lowest
// byte; zero bytes count as the digit 0.
std::uint64_t eightDigits(std::uint64_t word) {
  std::uint64_t value = word & 0x0f0f0f0f0f0f0f0f;
  value = value * 10 + (value >> 8);
  constexpr std::uint64_t Pairs = 0x000000ff000000ff;
  return ((value & Pairs) * 0x000f424000000064 + ((value >> 16) & Pairs) * 0x0000271000000001) >>
         32;
}

// Of the 16 bytes that end with the last of `count` digits, the digits: as
// masks of their first eight and of their last eight. Tables, as shifts by
// a count the data give would cost branches.
constexpr auto DigitsOfFirstEight = [] {
  std::array<std::uint64_t, WindowBytes> masks{};
  for (std::size_t count = 0; count < WindowBytes; ++count) {
    masks[count] = bytesAfter(std::min<std::size_t>(16 - count, 8));
  }
  return masks;
}();
constexpr auto DigitsOfLastEight = [] {
  std::array<std::uint64_t, WindowBytes> masks{};
  for (std::size_t count = 0; count < WindowBytes; ++count) {
    masks[count] = bytesAfter(8 - std::min<std::size_t>(count, 8));
  }
  return masks;
}();

// The first WindowBytes bytes of a key, read where they stand; the bytes
// beyond the key count as neither white space, a sign nor a digit.
class NumberWindow {
 public:
  explicit NumberWindow(std::string_view key)
      : key_(key.data()),
        low_(loadWord(key_)),
        high_(loadWord(key_ + 8)),
        inKey_(static_cast<std::uint32_t>((std::uint64_t{1} << std::min(key.size(), WindowBytes)) -
                                          1)) {}

  // May be beyond the key, where no digit can follow it.
  unsigned char byte(std::size_t at) const { return static_cast<unsigned char>(key_[at]); }

  std::size_t leadingSpaces() const {
    const std::uint32_t spaces = (numberSpaces(low_) | numberSpaces(high_) << 8) & inKey_;
    return static_cast<std::size_t>(std::countr_one(spaces));
  }

  std::size_t digitsFrom(std::size_t first) const {
    const std::uint32_t digits = (digitBytes(low_) | digitBytes(high_) << 8) & inKey_;
    return static_cast<std::size_t>(std::countr_one(digits >> first));
  }

  // The value of the `count` digits from `first` (first + count below
  // WindowBytes). Reads the 16 bytes that end with the last digit, the bytes
  // before `first` left out, so the 16 bytes before the key must be readable.
  std::uint64_t value(std::size_t first, std::size_t count) const {
    const char* last = key_ + first + count;
    const std::uint64_t lastEight = loadWord(last - 8) & DigitsOfLastEight[count];
    const std::uint64_t firstEight = loadWord(last - 16) & DigitsOfFirstEight[count];
    return eightDigits(firstEight) * 100000000 + eightDigits(lastEight);
  }

 private:
  const char* key_;
  std::uint64_t low_;
  std::uint64_t high_;
  std::uint32_t inKey_;  // bit i for byte i of the key
};

// The number of `magnitude` and the sign, clamped to the 32-bit range.
std::int32_t clampedValue(std::uint64_t magnitude, bool negative) {
  const std::int64_t sign = negative ? 1 : 0;
  const auto clamped = static_cast<std::int64_t>(std::min<std::uint64_t>(
      magnitude,
      std::uint64_t{std::numeric_limits<std::int32_t>::max()} + static_cast<std::uint64_t>(sign)));
  return static_cast<std::int32_t>((clamped ^ -sign) + sign);
}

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

std::int32_t parseNumberWithin(std::string_view key, std::string_view readable) {
  const auto before = static_cast<std::size_t>(key.data() - readable.data());
  const std::size_t after = readable.size() - before;
  if (std::endian::native != std::endian::little || before < WindowBytes || after < WindowBytes) {
    return parseNumber(key);
  }
  NumberWindow window(key);
  const std::size_t spaces = window.leadingSpaces();
  if (spaces == WindowBytes) return parseNumber(key);
  const unsigned char sign = window.byte(spaces);
  const bool negative = sign == '-';
  const std::size_t first = spaces + (negative || sign == '+' ? 1 : 0);
  const std::size_t count = window.digitsFrom(first);
  // A run of digits up to the end of the window may go on beyond it.
  if (first + count >= WindowBytes) return parseNumber(key);
  return clampedValue(window.value(first, count), negative);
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
