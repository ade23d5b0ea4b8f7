// RecordBlock holds the records of a decoded text, in input order, in one
// allocation that has room for a 16-byte sort entry per record. The records
// sit in the upper half of that room, so that the ordering can turn them into
// sort entries in the same memory: the input's records and its entries never
// take two allocations. The block owns the room; the records point into the
// text store, which must outlive them.
#ifndef VEMRA32_RECORDS_RECORD_BLOCK_H_
#define VEMRA32_RECORDS_RECORD_BLOCK_H_

#include <algorithm>
#include <cstddef>
#include <span>

#include "common/line_ref.h"
#include "platform/raw_vector.h"
#include "records/sort_entry.h"

namespace vemra32 {

class RecordBlock {
 public:
  RecordBlock() = default;
  // Room for `capacity` records; lines() holds that many, their values unset.
  explicit RecordBlock(std::size_t capacity) : capacity_(capacity), count_(capacity) {
    room_.resize(capacity);
  }
  static RecordBlock copyOf(std::span<const LineRef> lines);

  std::size_t size() const { return count_; }
  std::size_t capacity() const { return capacity_; }
  std::span<LineRef> lines() { return {firstLine(), count_}; }
  LineRef* data() { return firstLine(); }
  std::span<const LineRef> lines() const { return {firstLine(), count_}; }
  // Keeps the first `count` records (count <= size()).
  void truncate(std::size_t count) { count_ = count; }

  // For the ordering, which remakes the room in place: capacity() entries,
  // the last half of whose bytes hold lines() (from 8 * capacity() bytes in).
  RawVector<SortEntry>& room() { return room_; }

  // Where the sort entries of the records were made instead of their lines:
  // room() holds size() entries, in input order, and lines() is not to be
  // used.
  bool holdsEntries() const { return holdsEntries_; }
  void markEntriesMade() { holdsEntries_ = true; }

 private:
  LineRef* firstLine() const {
    auto* bytes = reinterpret_cast<unsigned char*>(const_cast<SortEntry*>(room_.data()));
    return reinterpret_cast<LineRef*>(bytes + sizeof(LineRef) * capacity_);
  }
  static_assert(sizeof(SortEntry) == 2 * sizeof(LineRef));

  RawVector<SortEntry> room_;
  std::size_t capacity_ = 0;
  std::size_t count_ = 0;
  bool holdsEntries_ = false;
};

inline RecordBlock RecordBlock::copyOf(std::span<const LineRef> lines) {
  RecordBlock block(lines.size());
  std::copy(lines.begin(), lines.end(), block.lines().begin());
  return block;
}

}  // namespace vemra32

#endif  // VEMRA32_RECORDS_RECORD_BLOCK_H_
