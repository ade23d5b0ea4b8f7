// The sorted listing: writes records to the output stream in their final
// order, each line followed by CR LF, indented by two spaces in virus-list
// mode. Lines are data and are written exactly as stored.
#ifndef VEMRA32_LISTING_LIST_RECORDS_H_
#define VEMRA32_LISTING_LIST_RECORDS_H_

#include <span>
#include <string_view>

#include "common/line_ref.h"
#include "common/settings.h"
#include "platform/output_stream.h"
#include "records/sort_record.h"

namespace vemra32 {

// Walks the record tree in order (mirrored with reverseOrder), writing each
// record and then, unless uniqueOnly, the records chained behind it. Needs no
// recursion, so any depth works. A null root writes nothing.
void listRecords(const SortRecord* root, const Settings& settings, OutputStream& out);

// Writes `lines`, which point into `text`, in the given order.
void writeLines(std::string_view text, std::span<const LineRef> lines, const Settings& settings,
                OutputStream& out);

}  // namespace vemra32

#endif  // VEMRA32_LISTING_LIST_RECORDS_H_
