// Faulting in a fresh block before it is filled. One request a thread for its
// share of the block costs less than a fault a page while the block is written
// all over, and those faults then no longer interrupt the work that fills it.
// Only a request: it changes no contents, and where the system cannot do it
// the pages are faulted in as they are written.
#ifndef VEMRA32_PLATFORM_PREFAULT_H_
#define VEMRA32_PLATFORM_PREFAULT_H_

#include <cstddef>

#include "platform/thread_budget.h"

namespace vemra32 {

// Blocks smaller than this are left to be faulted in as they are written.
inline constexpr std::size_t PrefaultBytes = std::size_t{1} << 20;

// Faults in the whole pages inside [data, data + size) for writing, on the
// threads of `budget`.
void prefault(ThreadBudget budget, void* data, std::size_t size);

}  // namespace vemra32

#endif  // VEMRA32_PLATFORM_PREFAULT_H_
