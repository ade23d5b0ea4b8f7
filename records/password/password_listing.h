// The listing of a tree shape, as the record tree's listing writes it: the
// tree records in key order (descending with reverseOrder), each followed by
// its chain in input order unless uniqueOnly. Built in parallel over parts of
// the sorted positions.
#ifndef VEMRA32_RECORDS_PASSWORD_PASSWORD_LISTING_H_
#define VEMRA32_RECORDS_PASSWORD_PASSWORD_LISTING_H_

#include "common/settings.h"
#include "platform/raw_vector.h"
#include "platform/thread_budget.h"
#include "records/line_list.h"
#include "records/password/password_entry.h"
#include "records/password/tree_shape.h"

namespace vemra32 {

// `sorted` and `shape` as shapeTree used and returned them; `lines` are the
// records in input order. Returns copies of the refs of `lines`, in the
// order to write them. Built on `budget`.
LineList listTreeShape(const RawVector<PasswordEntry>& sorted, const TreeShape& shape,
                       const LineList& lines, const Settings& settings, ThreadBudget budget);

}  // namespace vemra32

#endif  // VEMRA32_RECORDS_PASSWORD_PASSWORD_LISTING_H_
