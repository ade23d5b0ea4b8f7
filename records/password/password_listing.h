// The listing of a tree shape, as the record tree's listing writes it: the
// tree records in the order of the sort, each followed by its chain in input
// order unless uniqueOnly.
#ifndef VEMRA32_RECORDS_PASSWORD_PASSWORD_LISTING_H_
#define VEMRA32_RECORDS_PASSWORD_PASSWORD_LISTING_H_

#include "common/settings.h"
#include "platform/raw_vector.h"
#include "platform/thread_budget.h"
#include "records/ordered_lines.h"
#include "records/password/tree_shape.h"
#include "records/sort_entry.h"

namespace vemra32 {

// `sorted` and `shape` as shapeTree used and returned them. With uniqueOnly
// the entries stay in sorted order and all but the tree records are skipped;
// otherwise every chain member that is not already behind its tree record
// (Linked) is moved there, in place. Marks built on `budget`.
OrderedLines listTreeShape(RawVector<SortEntry> sorted, const TreeShape& shape,
                           const Settings& settings, ThreadBudget budget);

}  // namespace vemra32

#endif  // VEMRA32_RECORDS_PASSWORD_PASSWORD_LISTING_H_
