// The listing order, computed without building the record tree: the same
// lines in the same order as the tree's listing would write them, in
// O(n log n) and on several threads.
#ifndef VEMRA32_RECORDS_ORDERING_H_
#define VEMRA32_RECORDS_ORDERING_H_

#include <string_view>
#include <vector>

#include "common/line_ref.h"
#include "common/settings.h"
#include "platform/thread_budget.h"
#include "records/line_list.h"
#include "records/ordered_lines.h"
#include "records/record_entries.h"
#include "records/sort_entry.h"

namespace vemra32 {

// Whether the records' entries may come grouped by the first byte of their
// keys (RecordEntries::groups): keys that are whole lines, in byte order, and
// no record dropped.
bool groupsByFirstKeyByte(const Settings& settings);

// Groups by the first key byte (0 for an empty key), in the order of the
// keys: group g holds the keys that begin with byteOfFirstKeyByteGroup(g).
inline constexpr std::size_t FirstKeyByteGroups = 256;
inline std::size_t byteOfFirstKeyByteGroup(const Settings& settings, std::size_t group) {
  return settings.reverseOrder ? FirstKeyByteGroups - 1 - group : group;
}

// The sort entry of the record `line` of `text` under `settings`, where the
// key is not the whole line.
SortEntry entryOfKey(std::string_view text, LineRef line, const Settings& settings);

// The sort entry of the record `line` of `text` under `settings`.
inline SortEntry entryOf(std::string_view text, LineRef line, const Settings& settings) {
  if (settings.skipFields != 0 || settings.passwordKeys || settings.numericKeys) {
    return entryOfKey(text, line, settings);
  }
  return {byteHeadWithin(line.in(text), text.data() + text.size()), placeOf(line, 0)};
}

// The lines to write, in the order to write them: lines dropped by the
// virus-list filter are gone, and with uniqueOnly all but the first of every
// group of equal keys are skipped steps. The returned lines name bytes of
// `text`. Runs on the threads `budget` allows. Ends the process with status
// 255 (memory exceeded) when `text` is bigger than a sort entry can address
// (1 TiB).
//
// orderEntries takes the entries of the records of `text`, as decoding makes
// them (entryOf); their array becomes the result's memory.
OrderedLines orderEntries(std::string_view text, RecordEntries records, const Settings& settings,
                          ThreadBudget budget);

}  // namespace vemra32

#endif  // VEMRA32_RECORDS_ORDERING_H_
