// Reads a whole input into one growing block of memory, the text store, which
// the caller then decodes in place and which every record points into.
#ifndef VEMRA32_PLATFORM_INPUT_READER_H_
#define VEMRA32_PLATFORM_INPUT_READER_H_

#include <cstddef>
#include <string_view>

#include "platform/os.h"

namespace vemra32 {

// One contiguous, growable block of bytes that owns its memory.
class TextStore {
 public:
  TextStore() = default;
  ~TextStore();
  TextStore(const TextStore&) = delete;
  TextStore& operator=(const TextStore&) = delete;

  // Writable text, so not const even though the region is only pointed to.
  char* data() { return region_.data; }  // NOLINT(readability-make-member-function-const)
  std::size_t size() const { return size_; }
  std::string_view view() const { return {region_.data, size_}; }
  void resize(std::size_t size) { size_ = size; }  // only to shrink

  // Makes room for at least `extra` more bytes; false when memory ran out.
  bool reserveMore(std::size_t extra);
  char* end() { return region_.data + size_; }  // NOLINT(readability-make-member-function-const)
  std::size_t room() const { return region_.capacity - size_; }
  void grow(std::size_t bytes) { size_ += bytes; }

 private:
  os::MemoryRegion region_;
  std::size_t size_ = 0;
};

// Appends everything `fd` delivers to `store`, up to and not including the
// first `stopByte`; reading ends there. Returns 0, or the errno of the read
// that failed (ENOMEM when the store could not grow).
int readUntil(int fd, int stopByte, TextStore& store);

}  // namespace vemra32

#endif  // VEMRA32_PLATFORM_INPUT_READER_H_
