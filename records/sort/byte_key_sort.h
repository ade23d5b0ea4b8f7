// Sorting of sort entries by byte key: a most-significant-byte radix sort on
// the bytes the heads cache. A run first skips the bytes all its keys share
// (one pass over the heads), then is spread by its first differing byte; keys
// that end there are equal and are put in input order at once. When a run has
// used up its eight cached bytes, its heads are loaded with the next eight key
// bytes, once per entry. Small runs are sorted by comparison.
//
// On several threads, buckets and the digits of their radix steps are tasks
// in one queue, taken biggest first; a task hands on the digits big enough
// to be worth another thread and goes on with its largest itself. A run big
// enough to hold up the end has the passes of its radix steps shared with
// the threads that are idle, and with those whose tasks are small, between
// their steps.
//
// The parts: byte_key_sort.cc schedules the tasks (sort_tasks.h);
// run_sorter.h is the sort of one thread, small_run_sort.h its comparison
// sort of small runs; shared_run_sorter.h takes big runs through shared
// passes; radix_step.h, run_heads.h and equal_keys.h are the steps they share.
//
// Order: byte key ascending (descending when `reverse`), equal keys by input
// position (`place`), so the result is that of ByteKeyLess; but entries whose
// keys are equal and are all their whole lines (key offset 0) name lines of
// the same bytes, and are left in any order among themselves. Entries point into
// `text`, which the caller owns; heads are back as they were on return.
#ifndef VEMRA32_RECORDS_SORT_BYTE_KEY_SORT_H_
#define VEMRA32_RECORDS_SORT_BYTE_KEY_SORT_H_

#include <cstddef>
#include <span>

#include "platform/thread_budget.h"
#include "platform/try_allocate.h"
#include "records/sort_entry.h"

namespace vemra32 {

// Room a sort took and is done with, its pages written (but those of a big
// bucket whose keys were all equal): a later step may use it instead of
// fresh memory. `entries` is null where it took none.
struct UsedRoom {
  TriedArray<SortEntry> entries;
  std::size_t size = 0;
};

// Sorts every bucket b of the entries from `entries` on, [starts[b],
// starts[b + 1]), in place, on the threads of `budget` (one thread: on the
// calling thread alone); each bucket on its own. Returns the room it took
// for the passes of the big buckets. REQUIRES: starts is not empty.
UsedRoom sortByteKeyBuckets(ThreadBudget budget, SortEntry* entries,
                            std::span<const std::size_t> starts, const char* text, bool reverse);

}  // namespace vemra32

#endif  // VEMRA32_RECORDS_SORT_BYTE_KEY_SORT_H_
