#include "front/sort_text.h"

#include <cerrno>
#include <string_view>
#include <utility>

#include "input/decode_records.h"
#include "listing/list_records.h"
#include "platform/prefault.h"
#include "records/ordering.h"

namespace vemra32 {

int sortText(char* data, std::size_t size, const Settings& settings, ThreadBudget budget,
             OutputStream& out) {
  const Settings* entriesFor = sortsByEntries(settings) ? &settings : nullptr;
  RecordBlock records = decodeRecords(data, size, budget.forText(size), entriesFor);
  if (records.torn()) return EIO;
  const ThreadBudget sortBudget = budget.forWork(size, records.size());
  const std::string_view text(data, size);
  OrderedLines ordered = orderLines(text, std::move(records), settings, sortBudget);
  writeLines(text, ordered, settings, sortBudget, out);
  ordered.discardStorage(sortBudget);
  discard(sortBudget, data, size);
  return 0;
}

}  // namespace vemra32
