// PasswordKeys reads what '-p' needs of a record's sort entry beyond its
// order: its whole key, its cut length and its place in the input. Sort
// entries name their lines by offset, and offsets grow with the input, so an
// entry's offset is its input position. The text must outlive every use.
// Input positions and sorted positions are distinct types, so that one is
// never taken for the other.
#ifndef VEMRA32_RECORDS_PASSWORD_PASSWORD_KEYS_H_
#define VEMRA32_RECORDS_PASSWORD_PASSWORD_KEYS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/settings.h"
#include "records/sort_entry.h"

namespace vemra32 {

// The place of a record in the input: the offset of its line in the text.
struct InputPosition {
  std::uint64_t value;
  friend bool operator==(InputPosition, InputPosition) = default;
  friend bool operator<(InputPosition a, InputPosition b) { return a.value < b.value; }
};

inline InputPosition inputOf(const SortEntry& entry) { return {entry.offset()}; }

// The place of a record among all records sorted by whole key, records of
// equal keys in input order.
struct SortedPosition {
  std::uint32_t value;
  friend bool operator==(SortedPosition, SortedPosition) = default;
  friend bool operator<(SortedPosition a, SortedPosition b) { return a.value < b.value; }
};

// Sorted positions are counted in 32 bits and the largest value is kept
// free: with this many records or more, '-p' ends the run with status 255,
// as when memory runs out.
inline constexpr std::size_t PasswordRecordLimit = UINT32_MAX;

// A longer cut than any key has: two keys agree at every cut length up to
// it only when they are equal.
inline constexpr std::uint32_t AnyCut = MaxLineBytes;

class PasswordKeys {
 public:
  // For entries made under `settings` (with passwordKeys) from `text`.
  PasswordKeys(const char* text, const Settings& settings)
      : text_(text), skipFields_(settings.skipFields) {}

  std::string_view of(const SortEntry& entry) const { return entry.key(text_); }

  // When the record of `entry` is placed, both keys are compared cut to this
  // many bytes: its password field's length; or, when its key is shorter
  // than that, one byte more than its key, which only an equal key agrees
  // with, as with the field's length.
  std::uint32_t cutLength(const SortEntry& entry) const;

  // cutLength(entry) > limit, mostly told by the head alone.
  bool cutExceeds(const SortEntry& entry, std::uint32_t limit) const;

  // Asks for the bytes cutLength(entry) will read where they lie outside the
  // key (with +x, at the line's start), so that they arrive in time.
  void prefetchCut(const SortEntry& entry) const {
    if (skipFields_ > 0) __builtin_prefetch(text_ + entry.offset());
  }

  // True when the keys agree when both are cut to `placing`'s cut length,
  // `placingCut`: the tree then chains `placing` behind `placed`.
  bool agreeOnCut(const SortEntry& placing, std::uint32_t placingCut,
                  const SortEntry& placed) const;

  // The longest cut length at which the keys agree, AnyCut for equal keys.
  std::uint32_t agreeingCut(const SortEntry& a, const SortEntry& b) const;

 private:
  // The password field's length, from the start of the line.
  std::uint32_t fieldLength(const SortEntry& entry) const;

  const char* text_;
  std::int32_t skipFields_;
};

}  // namespace vemra32

#endif  // VEMRA32_RECORDS_PASSWORD_PASSWORD_KEYS_H_
