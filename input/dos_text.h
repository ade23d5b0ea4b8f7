// The DOS text rules of the input, all in one place: a Ctrl-Z ends the input
// (the reader stops there), a carriage return is dropped and the byte after it
// kept as it is, and the text is cut into records the way a reader with a
// 4096-byte line buffer sees it: a record ends after its line feed (which it
// does not include), after MaxPieceBytes stored bytes, or at the end of the
// text.
#ifndef VEMRA32_INPUT_DOS_TEXT_H_
#define VEMRA32_INPUT_DOS_TEXT_H_

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/settings.h"

namespace vemra32 {

inline constexpr char CtrlZ = 0x1a;

// Drops every carriage return of `data[0, size)` in place, keeping the byte
// after each one unchanged (so CR CR leaves one CR). A CR at the very end is
// dropped. Returns the new size.
std::size_t dropCarriageReturns(char* data, std::size_t size);

// Bytes looked at in one step of scanLineFeeds.
inline constexpr std::size_t LineFeedStretch = 64;

// Calls found(at, mask) for every stretch of up to LineFeedStretch bytes of
// `text` that holds line feeds, in order: the stretch begins at `at`, and bit i of
// `mask` is set where text[at + i] is a line feed. With StopAtMark, stops
// before the first stretch that holds a mark (a carriage return or a Ctrl-Z,
// the bytes whose rules a line feed scan does not know) and returns false;
// otherwise returns true.
template <bool StopAtMark, class Found>
bool scanLineFeeds(std::string_view text, Found& found) {
  const char* data = text.data();
  std::size_t size = text.size();
  std::size_t at = 0;
#if defined(__SSE2__)
  const __m128i lineFeed = _mm_set1_epi8('\n');
  const __m128i carriageReturn = _mm_set1_epi8('\r');
  const __m128i ctrlZ = _mm_set1_epi8(CtrlZ);
  static_assert(LineFeedStretch == 64, "four 16-byte loads fill a 64-bit mask");
  for (; at + LineFeedStretch <= size; at += LineFeedStretch) {
    __m128i bytes[4];
    for (std::size_t i = 0; i < 4; ++i) {
      bytes[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + 16 * i));
    }
    if (StopAtMark) {
      __m128i any = _mm_setzero_si128();
      for (const __m128i& part : bytes) {
        any = _mm_or_si128(
            any, _mm_or_si128(_mm_cmpeq_epi8(part, carriageReturn), _mm_cmpeq_epi8(part, ctrlZ)));
      }
      if (_mm_movemask_epi8(any) != 0) return false;
    }
    std::uint64_t mask = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      auto part = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes[i], lineFeed)));
      mask |= std::uint64_t{part} << (16 * i);
    }
    if (mask != 0) found(at, mask);
  }
#endif
  for (; at < size; ++at) {
    if (StopAtMark && (data[at] == '\r' || data[at] == CtrlZ)) return false;
    if (data[at] == '\n') found(at, std::uint64_t{1});
  }
  return true;
}

// Calls emit(offset, length) for every record of the decoded `text`, in input
// order. With StopAtMark, gives up where the text holds a mark (see
// scanLineFeeds), after emitting some of the records or none, and returns
// false.
template <bool StopAtMark, class Emit>
bool scanRecords(std::string_view text, Emit emit) {
  constexpr std::size_t Piece = MaxPieceBytes;
  std::size_t start = 0;
  auto lineFeeds = [&](std::size_t at, std::uint64_t mask) {
    for (; mask != 0; mask &= mask - 1) {
      std::size_t lineFeed = at + static_cast<std::size_t>(std::countr_zero(mask));
      for (; lineFeed - start >= Piece; start += Piece) emit(start, Piece);
      emit(start, lineFeed - start);
      start = lineFeed + 1;
    }
  };
  if (!scanLineFeeds<StopAtMark>(text, lineFeeds)) return false;
  for (; start < text.size(); start += Piece) emit(start, std::min(Piece, text.size() - start));
  return true;
}

// Calls emit(offset, length) for every record of the decoded `text`, in input
// order.
template <class Emit>
void forEachRecord(std::string_view text, Emit emit) {
  scanRecords<false>(text, emit);
}

// Counts the records forEachRecord finds, from the line feed masks of
// scanLineFeeds, a stretch at a time: line feeds less than MaxPieceBytes
// apart end one record each, so only the first line feed of a stretch can
// end a line that is cut.
class RecordCounter {
 public:
  void operator()(std::size_t at, std::uint64_t mask) {
    count_ += (at + static_cast<std::size_t>(std::countr_zero(mask)) - start_) / MaxPieceBytes;
    count_ += static_cast<std::size_t>(std::popcount(mask));
    start_ = at + static_cast<std::size_t>(63 - std::countl_zero(mask)) + 1;
  }
  // The count, once every mask of a text of `size` bytes is in.
  std::size_t total(std::size_t size) const {
    return count_ + (size - start_ + MaxPieceBytes - 1) / MaxPieceBytes;
  }

 private:
  std::size_t count_ = 0;
  std::size_t start_ = 0;  // where the record after the last line feed found begins
};

// The number of records forEachRecord finds in `text`.
inline std::size_t countRecords(std::string_view text) {
  RecordCounter counter;
  scanLineFeeds<false>(text, counter);
  return counter.total(text.size());
}

// countRecords(text) where `text` holds no mark (see scanLineFeeds), in the
// same one pass that looks for them; nullopt where it holds one.
inline std::optional<std::size_t> countUnmarkedRecords(std::string_view text) {
  RecordCounter counter;
  if (!scanLineFeeds<true>(text, counter)) return std::nullopt;
  return counter.total(text.size());
}

}  // namespace vemra32

#endif  // VEMRA32_INPUT_DOS_TEXT_H_
