#include "records/password_order.h"

#include "platform/fatal.h"
#include "records/bucket_sort.h"
#include "records/password_entry.h"
#include "records/password_listing.h"
#include "records/tree_shape.h"

namespace vemra32 {
namespace {

struct TopHeadBits {
  std::uint32_t operator()(const PasswordEntry& entry) const {
    return static_cast<std::uint32_t>(entry.head >> 48);
  }
};

}  // namespace

LineList orderByPasswordPrefix(std::string_view text, const LineList& lines,
                               const Settings& settings, ThreadBudget budget) {
  if (lines.size() >= PasswordRecordLimit) exitMemoryExceeded();
  PasswordKeys keys{text, lines};
  RawVector<PasswordEntry> sorted = makePasswordEntries(text, lines, settings, budget);
  bucketSort(budget, sorted, WholeKeyLess{&keys}, TopHeadBits{});
  TreeShape shape = shapeTree(sorted, keys, budget);
  return listTreeShape(sorted, shape, lines, settings, budget);
}

}  // namespace vemra32
