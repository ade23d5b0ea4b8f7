// TextStore holds the whole input in one contiguous block that it owns: the
// reader appends to it, the decoder rewrites it in place, and every LineRef of
// the run names bytes in it. It lives for the whole run.
#ifndef VEMRA32_INPUT_TEXT_STORE_H_
#define VEMRA32_INPUT_TEXT_STORE_H_

#include <cstddef>
#include <string_view>

#include "platform/os.h"

namespace vemra32 {

class TextStore {
 public:
  TextStore() = default;
  ~TextStore();
  TextStore(const TextStore&) = delete;
  TextStore& operator=(const TextStore&) = delete;

  // Writable text, so not const even though the region is only pointed to.
  char* data() { return region_.data; }  // NOLINT(readability-make-member-function-const)
  std::size_t size() const { return size_; }
  // The text; valid until the store grows or is destroyed.
  std::string_view view() const { return {region_.data, size_}; }
  void resize(std::size_t size) { size_ = size; }  // only to shrink

  // Makes room for at least `extra` more bytes; false when memory ran out.
  // May move the bytes: pointers into the store are stale afterwards,
  // offsets are not.
  bool reserveMore(std::size_t extra);
  // The room after the text, where the next bytes are written.
  char* end() { return region_.data + size_; }  // NOLINT(readability-make-member-function-const)
  std::size_t room() const { return region_.capacity - size_; }
  // Makes the first `bytes` of the room, already written, part of the text.
  // Precondition: bytes <= room().
  void commit(std::size_t bytes) { size_ += bytes; }

 private:
  os::MemoryRegion region_;
  std::size_t size_ = 0;
};

}  // namespace vemra32

#endif  // VEMRA32_INPUT_TEXT_STORE_H_
