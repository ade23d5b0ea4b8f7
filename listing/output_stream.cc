/*
 * Text is cut at line feeds and gathered by append() in one buffer, which flush() hands to the
 * sink. Whatever goes around that buffer, such as assembled bytes or a name shown as characters,
 * is sent only after a flush, so output keeps its order. Each path checks error_ before it calls
 * the sink.
 */
#include "listing/output_stream.h"

#include <cstring>
#include <string>

#include "platform/os.h"

#include "common/tuning.h"

namespace vemra32 {
namespace {

constexpr std::string_view LineEnd = "\r\n";

}  // namespace

OutputStream::OutputStream(ByteSink& sink, Buffering buffering)
    : sink_(sink),
      buffering_(buffering),
      capacity_(buffering == Buffering::None ? UnbufferedBytes : BufferBytes),
      buffer_(std::make_unique_for_overwrite<char[]>(capacity_)) {}

OutputStream::~OutputStream() { flush(); }

void OutputStream::writeText(std::string_view text) {
  while (!text.empty()) {
    std::size_t newline = text.find('\n');
    if (newline == std::string_view::npos) {
      append(text);
      break;
    }
    append(text.substr(0, newline));
    append(LineEnd);
    lineEnded();
    text.remove_prefix(newline + 1);
  }
  if (buffering_ == Buffering::None) flush();
}

void OutputStream::writeLine(std::string_view prefix, std::string_view line) {
  append(prefix);
  append(line);
  append(LineEnd);
  lineEnded();
  if (buffering_ == Buffering::None) flush();
}

void OutputStream::writeBytes(std::string_view bytes) {
  if (!flush() || bytes.empty()) return;
  error_ = sink_.write(bytes.data(), bytes.size());
}

void OutputStream::writeWithName(std::string_view before, std::string_view name,
                                 std::string_view after) {
  if (!sink_.takesCharacters()) {
    std::string text(before);
    text.append(os::nameForOutput(name)).append(after);
    writeText(text);
    return;
  }
  writeText(before);
  if (flush()) error_ = sink_.showCharacters(name);
  writeText(after);
}

void OutputStream::append(std::string_view bytes) {
  if (error_ != 0) return;
  if (used_ + bytes.size() > capacity_) {
    flush();
    // The flush left used_ at 0, so a piece smaller than the capacity now fits; one that is as
    // large or larger goes out without a copy.
    if (bytes.size() >= capacity_) {
      if (error_ == 0) error_ = sink_.write(bytes.data(), bytes.size());
      return;
    }
  }
  // An empty view may hold a null pointer, which memcpy must not be given.
  if (!bytes.empty()) std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void OutputStream::lineEnded() {
  if (buffering_ == Buffering::Line) flush();
}

bool OutputStream::flush() {
  if (error_ == 0 && used_ != 0) error_ = sink_.write(buffer_.get(), used_);
  // Emptied even after a failure, so the failed bytes are not sent again.
  used_ = 0;
  return error_ == 0;
}

}  // namespace vemra32
