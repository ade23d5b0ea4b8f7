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

// A text as read is plain where it holds no Ctrl-Z and a line feed comes
// right after each of its carriage returns: text without carriage returns,
// and DOS text. Its records are then its lines with that carriage return
// left off, and decoding need not rewrite it. Other text has its carriage
// returns dropped first.
//
// How a text is cut into records:
enum class Cut {
  Decoded,  // every byte is data: its carriage returns are dropped, or it has none
  CrLf,     // plain, as read: a carriage return right before a line feed is left off
};

// What a scan stops at, giving up on the text.
enum class Stop {
  Never,
  AtMark,       // a carriage return or a Ctrl-Z: the text as read is not Cut::Decoded
  UnlessPlain,  // a Ctrl-Z or a carriage return without its line feed
};

// The scan that checks a text as read is cut as `cut` says.
template <Cut cut>
inline constexpr Stop CheckOf = cut == Cut::Decoded ? Stop::AtMark : Stop::UnlessPlain;

// Bytes looked at in one step of scanLineFeeds.
inline constexpr std::size_t LineFeedStretch = 64;

// Calls found(at, mask) for every stretch of up to LineFeedStretch bytes of
// `text` that holds line feeds, in order: the stretch begins at `at`, and bit i of
// `mask` is set where text[at + i] is a line feed. Returns false, before the
// first stretch that holds what `stop` names, or true.
template <Stop stop, class Found>
bool scanLineFeeds(std::string_view text, Found& found) {
  const char* data = text.data();
  std::size_t size = text.size();
  std::size_t at = 0;
  // Whether the carriage return at `cr` has its line feed.
  auto paired = [&](std::size_t cr) { return cr + 1 < size && data[cr + 1] == '\n'; };
#if defined(__SSE2__)
  const __m128i lineFeed = _mm_set1_epi8('\n');
  const __m128i carriageReturn = _mm_set1_epi8('\r');
  const __m128i ctrlZ = _mm_set1_epi8(CtrlZ);
  static_assert(LineFeedStretch == 64, "four 16-byte loads fill a 64-bit mask");
  auto maskOf = [](const __m128i* bytes, __m128i byte) {
    std::uint64_t mask = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      auto part = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes[i], byte)));
      mask |= std::uint64_t{part} << (16 * i);
    }
    return mask;
  };
  for (; at + LineFeedStretch <= size; at += LineFeedStretch) {
    __m128i bytes[4];
    for (std::size_t i = 0; i < 4; ++i) {
      bytes[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + 16 * i));
    }
    const std::uint64_t mask = maskOf(bytes, lineFeed);
    if (stop != Stop::Never) {
      __m128i any = _mm_setzero_si128();
      for (const __m128i& part : bytes) {
        any = _mm_or_si128(
            any, _mm_or_si128(_mm_cmpeq_epi8(part, carriageReturn), _mm_cmpeq_epi8(part, ctrlZ)));
      }
      if (_mm_movemask_epi8(any) != 0) {
        if (stop == Stop::AtMark) return false;
        // Bit i: a line feed follows byte i.
        const std::uint64_t followed = mask >> 1 | std::uint64_t{paired(at + 63)} << 63;
        if ((maskOf(bytes, carriageReturn) & ~followed) != 0 || maskOf(bytes, ctrlZ) != 0) {
          return false;
        }
      }
    }
    if (mask != 0) found(at, mask);
  }
#endif
  for (; at < size; ++at) {
    const char byte = data[at];
    if (stop != Stop::Never && (byte == CtrlZ || byte == '\r')) {
      if (stop == Stop::AtMark || byte == CtrlZ || !paired(at)) return false;
    }
    if (byte == '\n') found(at, std::uint64_t{1});
  }
  return true;
}

// Where the record that the line feed at `lineFeed` ends stops, as `cut`
// says, for a record that begins at `start`.
template <Cut cut>
std::size_t endBefore(const char* data, std::size_t lineFeed, std::size_t start) {
  if (cut == Cut::CrLf && lineFeed > start && data[lineFeed - 1] == '\r') return lineFeed - 1;
  return lineFeed;
}

// Calls emit(offset, length) for every record of `text`, cut as `cut` says,
// in input order. Returns false where the scan stops as `stop` says, after
// emitting some of the records or none; otherwise true.
template <Cut cut, Stop stop = Stop::Never, class Emit>
bool scanRecords(std::string_view text, Emit emit) {
  constexpr std::size_t Piece = MaxPieceBytes;
  std::size_t start = 0;
  auto lineFeeds = [&](std::size_t at, std::uint64_t mask) {
    for (; mask != 0; mask &= mask - 1) {
      std::size_t lineFeed = at + static_cast<std::size_t>(std::countr_zero(mask));
      std::size_t end = endBefore<cut>(text.data(), lineFeed, start);
      for (; end - start >= Piece; start += Piece) emit(start, Piece);
      emit(start, end - start);
      start = lineFeed + 1;
    }
  };
  if (!scanLineFeeds<stop>(text, lineFeeds)) return false;
  for (; start < text.size(); start += Piece) emit(start, std::min(Piece, text.size() - start));
  return true;
}

// Calls emit(offset, length) for every record of the decoded `text`, in input
// order.
template <class Emit>
void forEachRecord(std::string_view text, Emit emit) {
  scanRecords<Cut::Decoded>(text, emit);
}

// Counts the records scanRecords<cut> finds, from the line feed masks of
// scanLineFeeds, a stretch at a time: line feeds less than MaxPieceBytes
// apart end one record each, so only the first line feed of a stretch can
// end a line that is cut.
template <Cut cut>
class RecordCounter {
 public:
  explicit RecordCounter(const char* data) : data_(data) {}
  void operator()(std::size_t at, std::uint64_t mask) {
    const std::size_t first = at + static_cast<std::size_t>(std::countr_zero(mask));
    count_ += (endBefore<cut>(data_, first, start_) - start_) / MaxPieceBytes;
    count_ += static_cast<std::size_t>(std::popcount(mask));
    start_ = at + static_cast<std::size_t>(63 - std::countl_zero(mask)) + 1;
  }
  // The count, once every mask of a text of `size` bytes is in.
  std::size_t total(std::size_t size) const {
    return count_ + (size - start_ + MaxPieceBytes - 1) / MaxPieceBytes;
  }

 private:
  const char* data_;
  std::size_t count_ = 0;
  std::size_t start_ = 0;  // where the record after the last line feed found begins
};

// The number of records scanRecords<cut> finds in `text`, counted in the one
// pass that checks the text as read is cut that way (CheckOf<cut>); nullopt
// where it is not.
template <Cut cut>
std::optional<std::size_t> countRecordsAsRead(std::string_view text) {
  RecordCounter<cut> counter(text.data());
  if (!scanLineFeeds<CheckOf<cut>>(text, counter)) return std::nullopt;
  return counter.total(text.size());
}

// The number of records forEachRecord finds in the decoded `text`.
inline std::size_t countRecords(std::string_view text) {
  RecordCounter<Cut::Decoded> counter(text.data());
  scanLineFeeds<Stop::Never>(text, counter);
  return counter.total(text.size());
}

// The number of records of a plain `text` as read; nullopt where it is not
// plain.
inline std::optional<std::size_t> countPlainRecords(std::string_view text) {
  if (std::optional<std::size_t> count = countRecordsAsRead<Cut::Decoded>(text)) return count;
  return countRecordsAsRead<Cut::CrLf>(text);
}

}  // namespace vemra32

#endif  // VEMRA32_INPUT_DOS_TEXT_H_
