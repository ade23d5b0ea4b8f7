/*
 * Turns partial write calls into one that delivers all the bytes or returns an errno.
 */
#include "platform/byte_sink.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vemra32 {

int FdSink::write(const char* data, std::size_t size) {
  constexpr std::size_t maxCall = std::size_t{1} << 30;
  while (size > 0) {
    ssize_t written = ::write(fd_, data, std::min(size, maxCall));
    if (written < 0) {
      // The signal came before any byte was written, so the same range is retried.
      if (errno == EINTR) continue;
      return errno;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

}  // namespace vemra32
