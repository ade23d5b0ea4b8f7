// MappedInput is what is left of a big regular file, viewed in place instead
// of read into a text store: the system's cached pages of the file are the
// text, so no copy is made and no fresh memory is taken for it. It owns the
// view. Only a plain text is viewed (no Ctrl-Z, a line feed after every
// carriage return; see dos_text.h), up to its first Ctrl-Z: decoding any
// other rewrites it in place, and every page written would be copied first,
// which costs more than reading the file. The view's first ViewHeadBytes are
// looked at here; the rest is looked at by the first pass of decoding
// (EntryDecoder::ofView), which finds where the text ends and gives the view
// up where it is not plain before that. What is written to the view stays in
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
#include <cstdint>
#include <string_view>

#include "common/tuning.h"
#include "platform/os.h"

namespace vemra32 {

class MappedInput {
 public:
  // Files are viewed from this size on; smaller ones are read.
  static constexpr std::size_t MinimumBytes = MapMinimumBytes;

  MappedInput() = default;
  ~MappedInput() { os::closeView(view_); }
  MappedInput(const MappedInput&) = delete;
  MappedInput& operator=(const MappedInput&) = delete;

  // Views `fd` from its position on, to its end, where it is a regular file
  // with at least MinimumBytes left whose first ViewHeadBytes are plain (up
  // to a Ctrl-Z among them), is not the file `output` names (whose writing
  // would change the text still to be written) and is open for writing
  // nowhere (os::confirmNoWriter). From then on, `lostBytesReport` (which
  // must live as long as the process) and `lostBytesStatus` end the process
  // when the file shrinks. False, with nothing viewed and nothing changed,
  // where the input is to be read. Whoever decodes the view finds where its
  // text ends (see endAt).
  // REQUIRES: `fd` stays open as long as this object lives.
  bool map(int fd, int output, std::string_view lostBytesReport, int lostBytesStatus);

  // The text ends after its first `size` bytes: at a Ctrl-Z, or at the end of
  // the view. Leaves the file's position where reading would: at the end of
  // the file, or where it stood when the text ends at a Ctrl-Z. False,
  // with nothing changed, where the position cannot be set; the input is then
  // to be read.
  bool endAt(std::size_t size);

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
  std::uint64_t fileEnd_ = 0;
  os::FileState state_;
};

}  // namespace vemra32

#endif  // VEMRA32_INPUT_MAPPED_INPUT_H_
