/*
 * Compacts the text in one forward pass, writing behind the read position by as many bytes as were
 * dropped.
 */
#include "input/dos_text.h"

#include <cstring>

namespace vemra32 {

std::size_t dropCarriageReturns(char* data, std::size_t size) {
  char* end = data + size;
  char* cr = static_cast<char*>(std::memchr(data, '\r', size));
  if (cr == nullptr) return size;
  char* out = cr;
  const char* in = cr;
  while (in != end) {
    if (*in == '\r') {
      // The next byte is copied unexamined: CR CR LF becomes CR LF.
      if (++in == end) break;
      *out++ = *in++;
      continue;
    }
    const char* next = static_cast<const char*>(std::memchr(in, '\r', end - in));
    if (next == nullptr) next = end;
    // A run longer than that gap overlaps its destination.
    std::memmove(out, in, next - in);
    out += next - in;
    in = next;
  }
  return static_cast<std::size_t>(out - data);
}

}  // namespace vemra32
