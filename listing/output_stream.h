// OutputStream writes DOS text to a ByteSink: every line feed leaves as CR LF.
// It buffers by line or fully, or not at all. The first failed write is
// remembered; from then on the stream discards its output, and error() tells
// the errno so that the caller can report it.
#ifndef VEMRA32_LISTING_OUTPUT_STREAM_H_
#define VEMRA32_LISTING_OUTPUT_STREAM_H_

#include <cstddef>
#include <memory>
#include <string_view>

#include "listing/byte_sink.h"

namespace vemra32 {

enum class Buffering { None, Line, Full };

class OutputStream {
 public:
  // `sink` must outlive the stream. The stream flushes itself when destroyed.
  OutputStream(ByteSink& sink, Buffering buffering);
  ~OutputStream();
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  // Writes `text`, every LF in it as CR LF.
  void writeText(std::string_view text);
  // Writes `prefix`, then `line`, then CR LF. Neither may hold a line feed.
  void writeLine(std::string_view prefix, std::string_view line);
  // Writes `bytes` exactly as they are, converting no line end: the caller
  // has already ended every line with CR LF and assembled the bytes for one
  // write. They go to the sink at once, after what is buffered, and are not
  // copied into the buffer.
  void writeBytes(std::string_view bytes);

  // Writes `before`, `name` and `after` as one writeText would, `name` being
  // a name the user gave (of a file, or an argument): as characters where the
  // sink takes them (a Windows console), else as the bytes of
  // os::nameForOutput.
  void writeWithName(std::string_view before, std::string_view name, std::string_view after);

  // Hands the buffered bytes to the sink; false once any write has failed.
  bool flush();
  bool failed() const { return error_ != 0; }
  int error() const { return error_; }

 private:
  void append(std::string_view bytes);
  void lineEnded();

  ByteSink& sink_;
  Buffering buffering_;
  std::size_t capacity_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  int error_ = 0;
};

}  // namespace vemra32

#endif  // VEMRA32_LISTING_OUTPUT_STREAM_H_
