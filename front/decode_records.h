// Decoding the whole input at once: carriage returns are dropped and the text
// is cut into records, in pieces on all cores. Pieces are cut right after a
// line feed, where decoding starts afresh, so every piece decodes alone.
#ifndef VEMRA32_FRONT_DECODE_RECORDS_H_
#define VEMRA32_FRONT_DECODE_RECORDS_H_

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/settings.h"
#include "records/line_ref.h"

namespace vemra32 {

// Calls found(position) for every line feed of `text`, in order.
template <class Found>
void forEachLineFeed(std::string_view text, Found found) {
  const char* data = text.data();
  std::size_t size = text.size();
  std::size_t at = 0;
#if defined(__SSE2__)
  const __m128i lineFeed = _mm_set1_epi8('\n');
  for (; at + 16 <= size; at += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lineFeed)));
    for (; mask != 0; mask &= mask - 1) found(at + static_cast<std::size_t>(__builtin_ctz(mask)));
  }
#endif
  for (; at < size; ++at) {
    if (data[at] == '\n') found(at);
  }
}

// Calls emit(offset, length) for every record of the decoded `text`, in input
// order: a record ends after its line feed (which it does not include), after
// MaxPieceBytes bytes, or at the end of the text.
template <class Emit>
void forEachRecord(std::string_view text, Emit emit) {
  constexpr std::size_t Piece = MaxPieceBytes;
  std::size_t start = 0;
  forEachLineFeed(text, [&](std::size_t lineFeed) {
    for (; lineFeed - start >= Piece; start += Piece) emit(start, Piece);
    emit(start, lineFeed - start);
    start = lineFeed + 1;
  });
  for (; start < text.size(); start += Piece) emit(start, std::min(Piece, text.size() - start));
}

// Decodes `data[0, size)` in place and returns its records in input order.
// Afterwards the bytes between records may be stale (a piece that lost
// carriage returns leaves stale bytes behind its end); only the bytes the
// records name are text.
LineList decodeRecords(char* data, std::size_t size);

}  // namespace vemra32

#endif  // VEMRA32_FRONT_DECODE_RECORDS_H_
