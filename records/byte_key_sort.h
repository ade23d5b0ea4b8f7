// Sorting of sort entries by byte key: a most-significant-byte radix sort on
// the bytes the heads cache. A run first skips the bytes all its keys share
// (one pass over the heads), then is spread by its first differing byte; keys
// that end there are equal and are put in input order at once. When a run has
// used up its eight cached bytes, its heads are loaded with the next eight key
// bytes, once per entry. Small runs are sorted by comparison.
//
// Order: byte key ascending (descending when `reverse`), equal keys by input
// position (`place`), so the result is that of ByteKeyLess; but entries whose
// keys are equal and are all their whole lines (key offset 0) name lines of
// the same bytes, and are left in any order among themselves. Entries point into
// `text`, which the caller owns; heads are back as they were on return.
#ifndef VEMRA32_RECORDS_BYTE_KEY_SORT_H_
#define VEMRA32_RECORDS_BYTE_KEY_SORT_H_

#include "platform/thread_budget.h"
#include "records/sort_entry.h"

namespace vemra32 {

// Sorts [first, last) on the calling thread, in place.
void sortByteKeys(SortEntry* first, SortEntry* last, const char* text, bool reverse);

// Sorts a big run on the threads of `budget`. `scratch` holds last - first
// entries of room, its contents are left undefined; without it (null) the run
// is sorted on the calling thread.
void sortByteKeysInParallel(ThreadBudget budget, SortEntry* first, SortEntry* last,
                            const char* text, bool reverse, SortEntry* scratch);

}  // namespace vemra32

#endif  // VEMRA32_RECORDS_BYTE_KEY_SORT_H_
