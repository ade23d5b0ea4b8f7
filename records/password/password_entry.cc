/*
 * Builds a compact entry for each line and compares keys through those entries.
 * makePasswordEntries locates the keys and stores heads, positions and lengths; the comparisons
 * try the heads first and read the text through the line list only when those agree and the keys
 * run past eight bytes. Lengths settle what a head's zero padding hides.
 */
#include "records/password/password_entry.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "common/tuning.h"
#include "platform/parallel.h"
#include "records/compare.h"
#include "records/key_rules.h"
#include "records/sort_entry.h"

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
      // The first byte in memory is the lowest of a little-endian word and the highest of a
      // big-endian one, so zeros are counted from that end: a first difference at byte 2 gives 16
      // to 23 zeros, hence 2.
      int byte = std::endian::native == std::endian::little ? std::countr_zero(differ) / 8
                                                            : std::countl_zero(differ) / 8;
      return at + static_cast<std::size_t>(byte);
    }
  }
  while (at < length && a[at] == b[at]) ++at;
  return at;
}

}  // namespace

std::string_view PasswordKeys::of(const PasswordEntry& entry) const {
  std::string_view line = lines_[entry.input.value].in(text_);
  return line.substr(line.size() - entry.keyLength);
}

int PasswordKeys::compare(const PasswordEntry& a, const PasswordEntry& b) const {
  if (a.head != b.head) return a.head < b.head ? -1 : 1;
  if (std::min(a.keyLength, b.keyLength) > HeadBytes) {
    return compareBytesAfter(of(a), of(b), HeadBytes);
  }
  // With equal heads and a key of at most eight bytes, the shorter key begins the longer one, so
  // length decides: "ab" comes before "ab" plus a NUL, though their heads are the same.
  return a.keyLength < b.keyLength ? -1 : (a.keyLength > b.keyLength ? 1 : 0);
}

bool PasswordKeys::agreeOnCut(const PasswordEntry& placing, const PasswordEntry& placed) const {
  std::size_t cut = placing.cutLength;
  std::size_t placingCut = std::min<std::size_t>(placing.keyLength, cut);
  if (placingCut != std::min<std::size_t>(placed.keyLength, cut)) return false;
  // A shift by all 64 bits would be undefined, so a cut of 0 returns first; a cut of 3 shifts by
  // 40 and compares the top three bytes.
  if (cut == 0) return true;
  auto shift = static_cast<int>(64 - 8 * std::min(cut, HeadBytes));
  if (((placing.head ^ placed.head) >> shift) != 0) return false;
  if (placingCut <= HeadBytes) return true;
  std::size_t tail = placingCut - HeadBytes;
  return of(placing).substr(HeadBytes, tail) == of(placed).substr(HeadBytes, tail);
}

std::uint32_t PasswordKeys::agreeingCut(const PasswordEntry& a, const PasswordEntry& b) const {
  std::size_t common = commonPrefix(a, b);
  if (common == a.keyLength && common == b.keyLength) return AnyCut;
  return static_cast<std::uint32_t>(common);
}

std::size_t PasswordKeys::commonPrefix(const PasswordEntry& a, const PasswordEntry& b) const {
  std::size_t shorter = std::min(a.keyLength, b.keyLength);
  auto inHeads = static_cast<std::size_t>(std::countl_zero(a.head ^ b.head) / 8);
  // Padding can match past the shorter key's end, hence the cap: "ab" against "ab" plus a NUL has
  // 8 equal head bytes but a common prefix of 2.
  if (inHeads < HeadBytes || shorter <= HeadBytes) return std::min(inHeads, shorter);
  return HeadBytes + commonPrefixLength(of(a).substr(HeadBytes, shorter - HeadBytes),
                                        of(b).substr(HeadBytes, shorter - HeadBytes));
}

RawVector<PasswordEntry> makePasswordEntries(std::string_view text, const LineList& lines,
                                             const Settings& settings, ThreadBudget budget) {
  RawVector<PasswordEntry> entries;
  entries.resize(lines.size());
  parallelRanges(budget, lines.size(), RangeGrain, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      KeyLocation location = locateKey(lines[i].in(text), settings);
      std::size_t keyLength = location.key.size();
      auto fieldLength = static_cast<std::size_t>(location.passwordKeyLength);
      // A field of 5 bytes with a key of 2 gets a cut of 3, one past the key's end.
      entries[i] = {byteHead(location.key), InputPosition{static_cast<std::uint32_t>(i)},
                    static_cast<std::uint16_t>(keyLength),
                    static_cast<std::uint16_t>(std::min(fieldLength, keyLength + 1))};
    }
  });
  return entries;
}

}  // namespace vemra32
