/*
 * Maps the rest of a regular file and finds where its text ends: at the first stop byte, or else
 * at the end of the file. Threads search separate pieces and share one atomic minimum. A refusal
 * leaves the descriptor's position where it was.
 */
#include "platform/mapped_input.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

#include "platform/parallel.h"

namespace vemra32 {
namespace {

constexpr std::size_t SearchPieceBytes = std::size_t{1} << 22;

// Where the first `stopByte` of data[0, size) is, or `size`; the pieces are
// searched on several threads.
std::size_t firstStop(const char* data, std::size_t size, int stopByte, ThreadBudget budget) {
  std::atomic<std::size_t> first{size};
  const std::size_t pieces = (size + SearchPieceBytes - 1) / SearchPieceBytes;
  parallelTasks(budget.forText(size), pieces, [&](std::size_t piece) {
    const std::size_t begin = piece * SearchPieceBytes;
    const std::size_t length = std::min(SearchPieceBytes, size - begin);
    const void* stop = std::memchr(data + begin, stopByte, length);
    if (stop == nullptr) return;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(stop) - data);
    std::size_t seen = first.load();
    // A failed exchange reloads `seen`, so the loop ends once an earlier stop is stored: 9 and 5
    // leave 5 in either order.
    while (at < seen && !first.compare_exchange_weak(seen, at)) {
    }
  });
  return first.load();
}

}  // namespace

bool MappedInput::map(int fd, int output, int stopByte, ThreadBudget budget,
                      std::string_view lostBytesReport, int lostBytesStatus) {
  os::FileExtent extent;
  if (!os::regularFileExtent(fd, extent) || extent.position > extent.size) return false;
  const std::uint64_t left = extent.size - extent.position;
  if (left < MinimumBytes || left > SIZE_MAX / 2 || os::sameFile(fd, output)) return false;
  os::FileView view;
  if (!os::viewFile(fd, extent.position, static_cast<std::size_t>(left), view)) return false;
  // Must precede the search, whose reads fault if the file has shrunk.
  os::endOnLostViewBytes(lostBytesReport, lostBytesStatus);
  const std::size_t stop = firstStop(view.data, view.size, stopByte, budget);
  // Only a view without a stop byte moves the position, to the file's end.
  if (stop == view.size && os::seekTo(fd, extent.size) != 0) {
    os::closeView(view);
    return false;
  }
  view_ = view;
  size_ = stop;
  return true;
}

}  // namespace vemra32
