// Decoding the whole input at once: carriage returns are dropped and the text
// is cut into records, in pieces on all cores. Pieces are cut right after a
// line feed, where decoding starts afresh, so every piece decodes alone.
#ifndef VEMRA32_FRONT_DECODE_RECORDS_H_
#define VEMRA32_FRONT_DECODE_RECORDS_H_

#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

#include "common/settings.h"
#include "records/line_ref.h"

namespace vemra32 {

// Calls emit(offset, length) for every record of the decoded `text`, in input
// order: a record ends after its line feed (which it does not include), after
// MaxPieceBytes bytes, or at the end of the text.
template <class Emit>
void forEachRecord(std::string_view text, Emit emit) {
  const char* begin = text.data();
  const char* at = begin;
  const char* end = begin + text.size();
  while (at != end) {
    std::size_t window = std::min<std::size_t>(end - at, MaxPieceBytes);
    const char* newline = static_cast<const char*>(std::memchr(at, '\n', window));
    std::size_t length = newline != nullptr ? newline - at : window;
    emit(static_cast<std::size_t>(at - begin), length);
    at += newline != nullptr ? length + 1 : length;
  }
}

// Decodes `data[0, size)` in place and returns its records in input order.
// Afterwards the bytes between records are unspecified (a piece that lost
// carriage returns leaves stale bytes behind its end); only the bytes the
// records name are text.
std::vector<LineRef> decodeRecords(char* data, std::size_t size);

}  // namespace vemra32

#endif  // VEMRA32_FRONT_DECODE_RECORDS_H_
