// OrderedLines is what ordering hands to writing: the records to write, in
// the order to write them. It owns its storage, and reads every line in place
// from the sorted entries, so no list of the lines is made between ordering
// and writing. With uniqueOnly, an entry whose
// key repeats the one before it keeps its step but is skipped. The lines it
// names are bytes of the text that was ordered, which must outlive it.
#ifndef VEMRA32_RECORDS_ORDERED_LINES_H_
#define VEMRA32_RECORDS_ORDERED_LINES_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "platform/prefault.h"
#include "platform/raw_vector.h"
#include "platform/thread_budget.h"
#include "platform/try_allocate.h"
#include "records/sort_entry.h"

namespace vemra32 {

class OrderedLines {
 public:
  OrderedLines() = default;
  // The lines of `entries`, in that order, but those whose bit is set in
  // `skipped` (bit i % 64 of word i / 64; empty when none is skipped).
  OrderedLines(RawVector<SortEntry> entries, std::vector<std::uint64_t> skipped)
      : entries_(std::move(entries)), skipped_(std::move(skipped)) {}

  // Gives the pages of its storage back to the system, on the threads of
  // `budget` (see discard): once they are written, nothing may be read from
  // it but its size, and it is only to be destroyed.
  void discardStorage(ThreadBudget budget) {
    discard(budget, entries_.data(), entries_.size() * sizeof(SortEntry));
    discard(budget, spare_.get(), spareEntries_ * sizeof(SortEntry));
  }

  // Keeps room of `entries` entries that ordering is done with (and most of
  // which it wrote), for writing to use as its buffer instead of fresh
  // memory; it is given back with the storage.
  void keepSpare(TriedArray<SortEntry> room, std::size_t entries) {
    spare_ = std::move(room);
    spareEntries_ = spare_ ? entries : 0;
  }
  // The bytes of that room, empty where there is none: scratch for the
  // holder of the lines, which they do not depend on.
  std::span<char> spareBytes() const {
    return {reinterpret_cast<char*>(spare_.get()), spareEntries_ * sizeof(SortEntry)};
  }

  // The questions of skipped() and operator[], asked of a copy of the
  // storage's pointers: a loop that stores bytes through a char pointer
  // keeps these in registers, where it would read an OrderedLines' members
  // again at every step (such a store might have changed them).
  class Steps {
   public:
    bool skipped(std::size_t step) const {
      return skipped_ != nullptr && (skipped_[step / 64] >> (step % 64) & 1) != 0;
    }
    LineRef operator[](std::size_t step) const { return entries_[step].line(); }

   private:
    friend class OrderedLines;
    const SortEntry* entries_ = nullptr;
    const std::uint64_t* skipped_ = nullptr;  // null when none is skipped
  };
  Steps steps() const {
    Steps steps;
    steps.entries_ = entries_.data();
    if (!skipped_.empty()) steps.skipped_ = skipped_.data();
    return steps;
  }

  // Steps, skipped ones included.
  std::size_t size() const { return entries_.size(); }
  // True when nothing is written at `step`; step < size().
  bool skipped(std::size_t step) const {
    return !skipped_.empty() && (skipped_[step / 64] >> (step % 64) & 1) != 0;
  }
  // The line written at `step`, unless skipped; step < size().
  LineRef operator[](std::size_t step) const { return entries_[step].line(); }

 private:
  RawVector<SortEntry> entries_;
  std::vector<std::uint64_t> skipped_;
  TriedArray<SortEntry> spare_;
  std::size_t spareEntries_ = 0;
};

}  // namespace vemra32

#endif  // VEMRA32_RECORDS_ORDERED_LINES_H_
