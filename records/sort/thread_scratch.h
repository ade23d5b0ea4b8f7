// ThreadScratch is the room for the radix steps of the calling thread, kept
// for its next runs: at most ThreadScratchEntries entries, so that it stays
// in the core's own cache from run to run. Each thread owns its room, which
// lives until the thread ends. Taken without throwing: where memory is
// short, the room is smaller (or none), and runs are grouped in place.
#ifndef VEMRA32_RECORDS_SORT_THREAD_SCRATCH_H_
#define VEMRA32_RECORDS_SORT_THREAD_SCRATCH_H_

#include <cstddef>
#include <span>

#include "common/tuning.h"
#include "platform/try_allocate.h"
#include "records/sort_entry.h"

namespace vemra32::byte_key {

class ThreadScratch {
 public:
  static constexpr std::size_t MaxEntries = ThreadScratchEntries;

  // The calling thread's room for min(wanted, MaxEntries) entries, or less;
  // valid until the thread's next call.
  static std::span<SortEntry> take(std::size_t wanted);

 private:
  TriedArray<SortEntry> entries_;
  std::size_t size_ = 0;
};

}  // namespace vemra32::byte_key

#endif  // VEMRA32_RECORDS_SORT_THREAD_SCRATCH_H_
