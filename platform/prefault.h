// Faulting in a fresh block before it is filled, and giving a block's pages
// back once it is done with. One request a thread for its share of the block
// costs less than a fault a page while the block is written all over, and
// those faults then no longer interrupt the work that fills it. Giving the
// pages back on several threads spares the run's end the wait while one
// thread frees a big block page by page. Only requests: where the system
// cannot do them, pages are faulted in as they are written and given back
// when their block is freed.
#ifndef VEMRA32_PLATFORM_PREFAULT_H_
#define VEMRA32_PLATFORM_PREFAULT_H_

#include <cstddef>

#include "common/tuning.h"
#include "platform/thread_budget.h"

namespace vemra32 {

// Faults in the whole pages inside [data, data + size) for writing, on the
// threads of `budget`; a block smaller than PageRequestBytes is left alone.
void prefault(ThreadBudget budget, void* data, std::size_t size);

// Gives the whole pages inside [data, data + size) back to the system, on up
// to MaxDiscardThreads threads of `budget` when it has more than one; a
// block smaller than PageRequestBytes is left alone. The bytes of those
// pages are lost (they may read as zeros); the rest of the block, and the
// block itself, stay as they are, and its owner still frees it.
void discard(ThreadBudget budget, void* data, std::size_t size);

}  // namespace vemra32

#endif  // VEMRA32_PLATFORM_PREFAULT_H_
