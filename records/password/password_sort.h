// The sort of '-p' entries by whole key, records of equal keys in input
// order (WholeKeyLess): spread into buckets by their first two key bytes;
// a bucket is sorted by head alone (no text is read), then every run of
// equal heads by whole key while its keys are in the cache; a bucket too big
// for one thread is sorted by whole key on all threads.
#ifndef VEMRA32_RECORDS_PASSWORD_PASSWORD_SORT_H_
#define VEMRA32_RECORDS_PASSWORD_PASSWORD_SORT_H_

#include "platform/raw_vector.h"
#include "platform/thread_budget.h"
#include "records/password/password_entry.h"

namespace vemra32 {

// `keys` reads the keys of `entries`.
void sortByWholeKey(ThreadBudget budget, RawVector<PasswordEntry>& entries,
                    const PasswordKeys& keys);

}  // namespace vemra32

#endif  // VEMRA32_RECORDS_PASSWORD_PASSWORD_SORT_H_
