// Decoding the whole input at once: carriage returns are dropped and the text
// is cut into records, in pieces on several threads. Pieces are cut right after a
// line feed, where decoding starts afresh, so every piece decodes alone.
#ifndef VEMRA32_INPUT_DECODE_RECORDS_H_
#define VEMRA32_INPUT_DECODE_RECORDS_H_

#include <cstddef>

#include "common/line_ref.h"
#include "common/settings.h"
#include "platform/thread_budget.h"
#include "records/record_block.h"

namespace vemra32 {

// Decodes `data[0, size)` in place and returns its records in input order,
// in a block with room for their sort entries.
// Afterwards the bytes between records may be stale (a piece that lost
// carriage returns leaves stale bytes behind its end); only the bytes the
// records name are text.
// With `entriesFor`, the block holds the records' sort entries under those
// settings instead (RecordBlock::holdsEntries), made while each record's
// bytes are at hand; where groupsByFirstKeyByte(*entriesFor), grouped by the
// first key byte (RecordBlock::groups), in input order within a group.
// Precondition: sortsByEntries(*entriesFor).
// The text is read twice, once to count the records and once to make them;
// where it changed in between (a view of a file someone else rewrote), the
// block is torn (RecordBlock::torn) and no record lies outside the text.
RecordBlock decodeRecords(char* data, std::size_t size, ThreadBudget budget,
                          const Settings* entriesFor = nullptr);

}  // namespace vemra32

#endif  // VEMRA32_INPUT_DECODE_RECORDS_H_
