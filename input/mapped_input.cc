#include "input/mapped_input.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "common/tuning.h"
#include "input/dos_text.h"

namespace vemra32 {
namespace {

// Whether a view's text, as far as its first bytes show, is plain (see
// dos_text.h): up to its first Ctrl-Z, or to the last line feed among them,
// where a carriage return at their end may wait for its line feed.
bool startsPlain(const os::FileView& view) {
  std::string_view head(view.data, std::min(view.size, ViewHeadBytes));
  if (std::size_t stop = head.find(CtrlZ); stop != std::string_view::npos) {
    head = head.substr(0, stop);
  } else if (head.size() < view.size) {
    head = head.substr(0, head.rfind('\n') + 1);
  }
  return countPlainRecords(head).has_value();
}

}  // namespace

bool MappedInput::map(int fd, int output, std::string_view lostBytesReport, int lostBytesStatus) {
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
  if (!startsPlain(view)) {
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
