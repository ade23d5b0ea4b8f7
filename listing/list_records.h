// The sorted listing: writes records to the output stream in their final
// order, each line followed by CR LF, indented by two spaces in virus-list
// mode. Lines are data and are written exactly as stored.
#ifndef VEMRA32_LISTING_LIST_RECORDS_H_
#define VEMRA32_LISTING_LIST_RECORDS_H_

#include <functional>
#include <string_view>

#include "common/settings.h"
#include "listing/output_stream.h"
#include "platform/thread_budget.h"
#include "records/ordered_lines.h"

namespace vemra32 {

// Writes `lines`, which name bytes of `text`, in their order. Big listings,
// and all on a fixed budget, are assembled in batches on the threads
// `budget` allows; the first failed write ends the listing (the stream keeps
// its error).
void writeLines(std::string_view text, const OrderedLines& lines, const Settings& settings,
                ThreadBudget budget, OutputStream& out);

// writeLines for a text that others may change while it is written (a view
// of a file): once a batch is assembled, and before it is written,
// `textUnchanged` is asked whether every byte read from the text so far is
// still the one it was sorted by. Returns 0, or EIO at the first no: then the
// batches before are written, and nothing after them.
int writeCheckedLines(std::string_view text, const OrderedLines& lines, const Settings& settings,
                      ThreadBudget budget, OutputStream& out,
                      const std::function<bool()>& textUnchanged);

}  // namespace vemra32

#endif  // VEMRA32_LISTING_LIST_RECORDS_H_
