// PasswordEntry is the compact form in which '-p' orders a record: the first
// eight bytes of its key, its input position and two lengths. Entries name
// their lines by input position; PasswordKeys reads their keys through the
// caller's line list and text, which must outlive every entry's use.
// Input positions and sorted positions are distinct types, so that one is
// never taken for the other.
#ifndef VEMRA32_RECORDS_PASSWORD_PASSWORD_ENTRY_H_
#define VEMRA32_RECORDS_PASSWORD_PASSWORD_ENTRY_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/settings.h"
#include "platform/raw_vector.h"
#include "platform/thread_budget.h"
#include "records/line_list.h"

namespace vemra32 {

// The place of a record in the input: 0 for the first accepted line.
struct InputPosition {
  std::uint32_t value;
  friend bool operator==(InputPosition, InputPosition) = default;
  friend bool operator<(InputPosition a, InputPosition b) { return a.value < b.value; }
};

// The place of a record among all records sorted by whole key, records of
// equal keys in input order.
struct SortedPosition {
  std::uint32_t value;
  friend bool operator==(SortedPosition, SortedPosition) = default;
  friend bool operator<(SortedPosition a, SortedPosition b) { return a.value < b.value; }
};

// Positions are counted in 32 bits and the largest value is kept free: with
// this many records or more, '-p' ends the run with status 255, as when
// memory runs out.
inline constexpr std::size_t PasswordRecordLimit = UINT32_MAX;

struct PasswordEntry {
  std::uint64_t head;  // the first eight key bytes, big-endian, zero-padded
  InputPosition input;
  std::uint16_t keyLength;  // the key is the last keyLength bytes of the line
  // When this record is placed, both keys are compared cut to this many
  // bytes: its password field's length; or, when its key is shorter than
  // that, one byte more than its key, which only an equal key agrees with,
  // as with the field's length.
  std::uint16_t cutLength;
};
static_assert(sizeof(PasswordEntry) == 16);

// A longer cut than any key has: two keys agree at every cut length up to
// it only when they are equal.
inline constexpr std::uint32_t AnyCut = MaxLineBytes;

class PasswordKeys {
 public:
  PasswordKeys(std::string_view text, const LineList& lines) : text_(text), lines_(lines) {}

  // A view into the text.
  std::string_view of(const PasswordEntry& entry) const;

  // Byte order of the whole keys.
  int compare(const PasswordEntry& a, const PasswordEntry& b) const;

  // True when the keys agree when both are cut to `placing`'s cut length:
  // the tree then chains `placing` behind `placed`.
  bool agreeOnCut(const PasswordEntry& placing, const PasswordEntry& placed) const;

  // The longest cut length at which the keys agree, AnyCut for equal keys.
  std::uint32_t agreeingCut(const PasswordEntry& a, const PasswordEntry& b) const;

 private:
  std::size_t commonPrefix(const PasswordEntry& a, const PasswordEntry& b) const;

  std::string_view text_;
  const LineList& lines_;
};

// The entries of `lines` in input order, their keys located under
// `settings` (which has passwordKeys). Precondition: fewer lines than
// PasswordRecordLimit.
RawVector<PasswordEntry> makePasswordEntries(std::string_view text, const LineList& lines,
                                             const Settings& settings, ThreadBudget budget);

// Whole-key order, equal keys in input order: a strict total order.
struct WholeKeyLess {
  const PasswordKeys* keys;
  bool operator()(const PasswordEntry& a, const PasswordEntry& b) const {
    if (a.head != b.head) return a.head < b.head;
    int order = keys->compare(a, b);
    if (order != 0) return order < 0;
    return a.input < b.input;
  }
};

}  // namespace vemra32

#endif  // VEMRA32_RECORDS_PASSWORD_PASSWORD_ENTRY_H_
