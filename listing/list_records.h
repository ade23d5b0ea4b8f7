// The sorted listing: writes records to the output stream in their final
// order, each line followed by CR LF, indented by two spaces in virus-list
// mode. Lines are data and are written exactly as stored.
#ifndef VEMRA32_LISTING_LIST_RECORDS_H_
#define VEMRA32_LISTING_LIST_RECORDS_H_

#include <string_view>

#include "common/settings.h"
#include "listing/output_stream.h"
#include "platform/thread_budget.h"
#include "records/ordered_lines.h"

namespace vemra32 {

// Writes `lines`, which name bytes of `text`, in their order. Big listings
// are assembled in batches on the threads `budget` allows; the first failed
// write ends the listing (the stream keeps its error).
void writeLines(std::string_view text, const OrderedLines& lines, const Settings& settings,
                ThreadBudget budget, OutputStream& out);

}  // namespace vemra32

#endif  // VEMRA32_LISTING_LIST_RECORDS_H_
