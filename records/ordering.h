// The listing order, computed without building the record tree: the same
// lines in the same order as the tree's listing would write them, in
// O(n log n) and on all cores.
#ifndef VEMRA32_RECORDS_ORDERING_H_
#define VEMRA32_RECORDS_ORDERING_H_

#include <string_view>
#include <vector>

#include "common/line_ref.h"
#include "common/settings.h"

namespace vemra32 {

// `lines` are the records of `text` in input order. Returns the lines to
// write, in the order to write them: lines dropped by the virus-list filter
// are gone, and with uniqueOnly only the first of every group of equal keys is
// left. The returned refs point into `text`.
LineList orderLines(std::string_view text, LineList lines, const Settings& settings);

}  // namespace vemra32

#endif  // VEMRA32_RECORDS_ORDERING_H_
