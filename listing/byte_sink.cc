/*
 * Hands FdSink's calls to the platform layer with the stored descriptor, passing results back
 * unchanged and buffering nothing.
 */
#include "listing/byte_sink.h"

#include "platform/os.h"

namespace vemra32 {

int FdSink::write(const char* data, std::size_t size) { return os::writeAll(fd_, data, size); }

bool FdSink::takesCharacters() { return os::takesCharacters(fd_); }

int FdSink::showCharacters(std::string_view text) { return os::writeConsoleText(fd_, text); }

}  // namespace vemra32
