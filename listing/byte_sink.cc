#include "listing/byte_sink.h"

#include "platform/os.h"

namespace vemra32 {

int FdSink::write(const char* data, std::size_t size) { return os::writeAll(fd_, data, size); }

}  // namespace vemra32
