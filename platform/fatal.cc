#include "platform/fatal.h"

#include <unistd.h>

#include <new>
#include <string_view>

namespace vemra32 {

void exitMemoryExceeded() {
  constexpr std::string_view message = "Virtual memory exceeded in `new'\r\n";
  [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, message.data(), message.size());
  ::_exit(255);
}

void installMemoryExceededHandler() { std::set_new_handler(exitMemoryExceeded); }

}  // namespace vemra32
