/*
 * Builds a budget from the usable processors, capped at the pool's MaxThreads.
 */
#include "platform/thread_budget.h"

#include "common/tuning.h"
#include "platform/os.h"

namespace vemra32 {

ThreadBudget ThreadBudget::forThisProcess() {
  return ThreadBudget(std::min(os::usableProcessors(), MaxThreads));
}

}  // namespace vemra32
