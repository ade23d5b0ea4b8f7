#include "records/password/password_keys.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "records/key_rules.h"

namespace vemra32 {
namespace {

constexpr std::size_t HeadBytes = 8;

// The number of leading bytes `a` and `b` share.
std::size_t commonPrefixLength(std::string_view a, std::string_view b) {
  std::size_t length = std::min(a.size(), b.size());
  std::size_t at = 0;
  for (; at + 8 <= length; at += 8) {
    std::uint64_t wordA = 0;
    std::uint64_t wordB = 0;
    std::memcpy(&wordA, a.data() + at, 8);
    std::memcpy(&wordB, b.data() + at, 8);
    if (wordA != wordB) {
      std::uint64_t differ = wordA ^ wordB;
      int byte = std::endian::native == std::endian::little ? std::countr_zero(differ) / 8
                                                            : std::countl_zero(differ) / 8;
      return at + static_cast<std::size_t>(byte);
    }
  }
  while (at < length && a[at] == b[at]) ++at;
  return at;
}

// The key byte at `at` (< 8) of a head.
unsigned headByte(std::uint64_t head, std::size_t at) {
  return static_cast<unsigned>(head >> (56 - 8 * at)) & 0xff;
}

std::size_t commonPrefix(const PasswordKeys& keys, const SortEntry& a, const SortEntry& b) {
  std::size_t shorter = std::min(a.keyLength(), b.keyLength());
  auto inHeads = static_cast<std::size_t>(std::countl_zero(a.head ^ b.head) / 8);
  if (inHeads < HeadBytes || shorter <= HeadBytes) return std::min(inHeads, shorter);
  return HeadBytes + commonPrefixLength(keys.of(a).substr(HeadBytes, shorter - HeadBytes),
                                        keys.of(b).substr(HeadBytes, shorter - HeadBytes));
}

}  // namespace

std::uint32_t PasswordKeys::fieldLength(const SortEntry& entry) const {
  if (skipFields_ <= 0) {
    // The key begins at the field, which ends at its first colon: in the
    // head for short fields, which then need no byte of the text.
    const std::size_t inHead = std::min<std::size_t>(entry.keyLength(), HeadBytes);
    for (std::size_t at = 0; at < inHead; ++at) {
      if (headByte(entry.head, at) == ':') return static_cast<std::uint32_t>(at);
    }
    if (entry.keyLength() <= HeadBytes) return entry.keyLength();
    std::string_view key = of(entry);
    return static_cast<std::uint32_t>(std::min(key.find(':', HeadBytes), key.size()));
  }
  std::string_view line(text_ + entry.offset(), entry.lineLength());
  return static_cast<std::uint32_t>(locatePasswordKey(line).fieldLength);
}

std::uint32_t PasswordKeys::cutLength(const SortEntry& entry) const {
  return std::min(fieldLength(entry), entry.keyLength() + 1);
}

bool PasswordKeys::cutExceeds(const SortEntry& entry, std::uint32_t limit) const {
  if (skipFields_ > 0 || limit >= HeadBytes) return cutLength(entry) > limit;
  // The key begins at the field: the cut exceeds the limit when the key
  // reaches beyond it without a colon, which the head's bytes tell.
  if (entry.keyLength() <= limit) return false;
  for (std::size_t at = 0; at <= limit; ++at) {
    if (headByte(entry.head, at) == ':') return false;
  }
  return true;
}

bool PasswordKeys::agreeOnCut(const SortEntry& placing, std::uint32_t placingCut,
                              const SortEntry& placed) const {
  std::size_t cut = placingCut;
  std::size_t placingPart = std::min<std::size_t>(placing.keyLength(), cut);
  if (placingPart != std::min<std::size_t>(placed.keyLength(), cut)) return false;
  if (cut == 0) return true;
  auto shift = static_cast<int>(64 - 8 * std::min(cut, HeadBytes));
  if (((placing.head ^ placed.head) >> shift) != 0) return false;
  if (placingPart <= HeadBytes) return true;
  std::size_t tail = placingPart - HeadBytes;
  return of(placing).substr(HeadBytes, tail) == of(placed).substr(HeadBytes, tail);
}

std::uint32_t PasswordKeys::agreeingCut(const SortEntry& a, const SortEntry& b) const {
  std::size_t common = commonPrefix(*this, a, b);
  if (common == a.keyLength() && common == b.keyLength()) return AnyCut;
  return static_cast<std::uint32_t>(common);
}

}  // namespace vemra32
