// MappedInput is what is left of a big regular file, viewed in place instead
// of read into a text store: the system's cached pages of the file are the
// text, so no copy is made and no fresh memory is taken for it. It owns the
// view. Only a text without carriage returns is viewed: decoding one with
// them rewrites it in place, and every page written would be copied first,
// which costs more than reading the file. What the decoder writes stays in
// this process.
//
// Others may still change the file while it is viewed, and the text then
// changes with it: whoever reads the text must keep within the bounds it
// found, whatever bytes it reads next time, and must ask unchanged() after
// reading before it uses what it read. A file shortened under the view ends
// the process with the report given to map().
#ifndef VEMRA32_INPUT_MAPPED_INPUT_H_
#define VEMRA32_INPUT_MAPPED_INPUT_H_

#include <cstddef>
#include <string_view>

#include "common/tuning.h"
#include "platform/os.h"
#include "platform/thread_budget.h"

namespace vemra32 {

class MappedInput {
 public:
  // Files are viewed from this size on; smaller ones are read.
  static constexpr std::size_t MinimumBytes = MapMinimumBytes;

  MappedInput() = default;
  ~MappedInput() { os::closeView(view_); }
  MappedInput(const MappedInput&) = delete;
  MappedInput& operator=(const MappedInput&) = delete;

  // Views `fd` from its position on, up to and not including the first
  // `stopByte`, where it is a regular file with at least MinimumBytes left,
  // holds no carriage return before that byte, is not the file `output`
  // names (whose writing would change the text still to be written) and is
  // open for writing nowhere (os::confirmNoWriter). Leaves the position where
  // reading would: at the end of the file, or where it was when a stop byte was found. From then
  // on, `lostBytesReport` (which must live as long as the process) and
  // `lostBytesStatus` end the process when the file shrinks. False, with
  // nothing viewed and nothing changed, where the input is to be read.
  // REQUIRES: `fd` stays open as long as this object lives.
  bool map(int fd, int output, int stopByte, ThreadBudget budget, std::string_view lostBytesReport,
           int lostBytesStatus);

  char* data() { return view_.data; }  // NOLINT(readability-make-member-function-const)
  std::size_t size() const { return size_; }

  // True while the file has not been written to, truncated or grown since
  // it was viewed (os::FileState), so that every byte read from the text so
  // far is the byte the file held then.
  bool unchanged() const;

 private:
  os::FileView view_;
  std::size_t size_ = 0;
  int fd_ = -1;
  os::FileState state_;
};

}  // namespace vemra32

#endif  // VEMRA32_INPUT_MAPPED_INPUT_H_
