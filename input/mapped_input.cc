#include "input/mapped_input.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/tuning.h"

namespace vemra32 {
namespace {

// What a look at [begin, end) of a text finds: the first `stopByte` (or
// `end`), and whether a carriage return comes before it.
struct Scan {
  std::size_t stop;
  bool carriageReturn;
};

Scan scanPiece(const char* data, std::size_t begin, std::size_t end, char stopByte) {
  std::size_t at = begin;
  bool carriageReturn = false;
#if defined(__SSE2__)
  const __m128i stop = _mm_set1_epi8(stopByte);
  const __m128i cr = _mm_set1_epi8('\r');
  for (; at + 64 <= end; at += 64) {
    __m128i stops = _mm_setzero_si128();
    __m128i crs = _mm_setzero_si128();
    for (std::size_t i = 0; i < 64; i += 16) {
      __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + i));
      stops = _mm_or_si128(stops, _mm_cmpeq_epi8(bytes, stop));
      crs = _mm_or_si128(crs, _mm_cmpeq_epi8(bytes, cr));
    }
    if (_mm_movemask_epi8(stops) != 0) break;  // the bytes before it are looked at one by one
    carriageReturn = carriageReturn || _mm_movemask_epi8(crs) != 0;
  }
#endif
  for (; at < end && data[at] != stopByte; ++at)
    carriageReturn = carriageReturn || data[at] == '\r';
  return {at, carriageReturn};
}

}  // namespace

bool MappedInput::map(int fd, int output, int stopByte, std::string_view lostBytesReport,
                      int lostBytesStatus) {
  os::FileState state;
  os::FileExtent extent;
  if (!os::fileState(fd, state) || !os::regularFileExtent(fd, extent) ||
      extent.position > extent.size) {
    return false;
  }
  const std::uint64_t left = extent.size - extent.position;
  if (left < MinimumBytes || left > SIZE_MAX / 2 || os::sameFile(fd, output)) return false;
  // A writer that has the file open already could change its bytes unseen
  // (through a shared mapping); such a file is read.
  if (!os::confirmNoWriter(fd)) return false;
  os::FileView view;
  if (!os::viewFile(fd, extent.position, static_cast<std::size_t>(left), view)) return false;
  os::endOnLostViewBytes(view, lostBytesReport, lostBytesStatus);
  // DOS text shows its carriage returns at once: then the rest is not looked at.
  const std::size_t head = std::min(view.size, ViewHeadBytes);
  if (scanPiece(view.data, 0, head, static_cast<char>(stopByte)).carriageReturn) {
    os::closeView(view);
    return false;
  }
  view_ = view;
  size_ = view.size;
  fd_ = fd;
  fileEnd_ = extent.size;
  state_ = state;
  return true;
}

bool MappedInput::endAt(std::size_t size) {
  if (size == view_.size && os::seekTo(fd_, fileEnd_) != 0) return false;
  size_ = size;
  return true;
}

bool MappedInput::unchanged() const {
  os::FileState now;
  return os::fileState(fd_, now) && now == state_;
}

}  // namespace vemra32
