#include "platform/thread_budget.h"

#include "platform/os.h"

namespace vemra32 {
namespace {

// More threads than this never pay on the memory-bound work of a sort.
constexpr std::size_t MaxThreads = 64;

}  // namespace

ThreadBudget ThreadBudget::forThisProcess() {
  return ThreadBudget(std::min(os::usableProcessors(), MaxThreads));
}

}  // namespace vemra32
