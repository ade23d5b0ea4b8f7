// The listing order of '-p' without '-n'. The prefix comparison takes its
// length from the record being placed, so it is no total order; but a record
// joins the chain of the earliest tree record whose key it matches on its
// field's length, and otherwise enters the tree at the place of its whole
// key. That is decided here per record with a range-minimum tree over the
// ranks of the distinct keys.
#ifndef VEMRA32_RECORDS_PASSWORD_ORDER_H_
#define VEMRA32_RECORDS_PASSWORD_ORDER_H_

#include <string_view>
#include <vector>

#include "common/line_ref.h"
#include "common/settings.h"
#include "platform/thread_budget.h"

namespace vemra32 {

// As orderLines, for settings with passwordKeys and without numericKeys; the
// virus-list filter has already run.
LineList orderByPasswordPrefix(std::string_view text, const LineList& lines,
                               const Settings& settings, ThreadBudget budget);

}  // namespace vemra32

#endif  // VEMRA32_RECORDS_PASSWORD_ORDER_H_
