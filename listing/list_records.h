// The sorted listing: writes records to the output stream in their final
// order, each line followed by CR LF, indented by two spaces in virus-list
// mode. Lines are data and are written exactly as stored.
#ifndef VEMRA32_LISTING_LIST_RECORDS_H_
#define VEMRA32_LISTING_LIST_RECORDS_H_

#include <string_view>

#include "common/settings.h"
#include "platform/output_stream.h"
#include "platform/thread_budget.h"
#include "records/ordered_lines.h"
#include "records/sort_record.h"

namespace vemra32 {

// Walks the record tree in order (mirrored with reverseOrder), writing each
// record and then, unless uniqueOnly, the records chained behind it. Needs no
// recursion, so any depth works. A null root writes nothing.
void listRecords(const SortRecord* root, const Settings& settings, OutputStream& out);

// Writes `lines`, which name bytes of `text`, in their order. Big listings
// are assembled in batches on the threads `budget` allows; the first failed
// write ends the listing (the stream keeps its error).
void writeLines(std::string_view text, const OrderedLines& lines, const Settings& settings,
                ThreadBudget budget, OutputStream& out);

}  // namespace vemra32

#endif  // VEMRA32_LISTING_LIST_RECORDS_H_
