#include "records/password/password_order.h"

#include "platform/fatal.h"
#include "records/password/password_entry.h"
#include "records/password/password_listing.h"
#include "records/password/password_sort.h"
#include "records/password/tree_shape.h"

namespace vemra32 {

LineList orderByPasswordPrefix(std::string_view text, const LineList& lines,
                               const Settings& settings, ThreadBudget budget) {
  // Positions are 32-bit: with 2^32 - 1 records or more the run ends as when
  // memory is exhausted (status 255).
  if (lines.size() >= PasswordRecordLimit) exitMemoryExceeded();
  PasswordKeys keys{text, lines};
  RawVector<PasswordEntry> sorted = makePasswordEntries(text, lines, settings, budget);
  sortByWholeKey(budget, sorted, keys);
  TreeShape shape = shapeTree(sorted, keys, budget);
  return listTreeShape(sorted, shape, lines, settings, budget);
}

}  // namespace vemra32
