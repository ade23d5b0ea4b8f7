#include "platform/fatal.h"

#include <atomic>
#include <new>
#include <string_view>

#include "platform/os.h"
#include "platform/worker_pool.h"

namespace vemra32 {

void exitMemoryExceeded() {
  // Worker threads may run out at the same moment: the first one reports and
  // ends the process, the others wait for that.
  static std::atomic_flag reporting = ATOMIC_FLAG_INIT;
  if (reporting.test_and_set()) os::waitForever();
  constexpr std::string_view message = "Virtual memory exceeded in `new'\r\n";
  os::writeAndExit(os::StandardError, message, 255);
}

namespace {

// Memory the workers hold (their stacks) is given back first, and the
// allocation is tried again: a run never fails where one thread would have
// succeeded. Only then is memory really exhausted.
void onAllocationFailed() {
  if (releaseWorkers()) return;
  exitMemoryExceeded();
}

}  // namespace

void installMemoryExceededHandler() { std::set_new_handler(onAllocationFailed); }

}  // namespace vemra32
