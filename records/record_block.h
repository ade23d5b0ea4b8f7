// RecordBlock holds the records of a decoded text, in input order, in one
// allocation that has room for a 16-byte sort entry per record: either their
// sort entries, made while decoding, which the ordering then sorts in the
// same memory, or their 8-byte lines, in the first half of the room. The
// block owns the room; the records point into the text store, which must
// outlive them.
#ifndef VEMRA32_RECORDS_RECORD_BLOCK_H_
#define VEMRA32_RECORDS_RECORD_BLOCK_H_

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "common/line_ref.h"
#include "platform/raw_vector.h"
#include "records/sort_entry.h"

namespace vemra32 {

class RecordBlock {
 public:
  RecordBlock() = default;
  // Room for `count` records; lines() holds that many, their values unset.
  explicit RecordBlock(std::size_t count) : count_(count) { room_.resize(count); }

  std::size_t size() const { return count_; }
  std::span<LineRef> lines() { return {firstLine(), count_}; }
  LineRef* data() { return firstLine(); }
  std::span<const LineRef> lines() const { return {firstLine(), count_}; }

  // size() entries; unless holdsEntries(), the first half of its bytes hold
  // lines().
  RawVector<SortEntry>& room() { return room_; }

  // Where the sort entries of the records were made instead of their lines:
  // room() holds size() entries, in input order unless grouped (groups()),
  // and lines() is not to be used.
  bool holdsEntries() const { return holdsEntries_; }
  void markEntriesMade() { holdsEntries_ = true; }

  // Where the entries were made grouped by the first byte of their keys:
  // FirstKeyByteGroups + 1 bounds, group g (see byteOfFirstKeyByteGroup)
  // holding room()[bounds g to g + 1), in input order within the group. Empty
  // where the entries are in input order.
  std::span<const std::size_t> groups() const { return groups_; }
  void markGrouped(std::vector<std::size_t> groups) { groups_ = std::move(groups); }

  // Where the text changed between the passes of its decoding (someone else
  // rewrote the file it views), so that the records are not what was
  // counted: nothing of the block is to be used.
  bool torn() const { return torn_; }
  void markTorn() { torn_ = true; }

 private:
  LineRef* firstLine() const {
    return reinterpret_cast<LineRef*>(const_cast<SortEntry*>(room_.data()));
  }
  static_assert(sizeof(SortEntry) == 2 * sizeof(LineRef));

  RawVector<SortEntry> room_;
  std::size_t count_ = 0;
  bool holdsEntries_ = false;
  bool torn_ = false;
  std::vector<std::size_t> groups_;
};

}  // namespace vemra32

#endif  // VEMRA32_RECORDS_RECORD_BLOCK_H_
