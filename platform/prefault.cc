#include "platform/prefault.h"

#include <algorithm>
#include <cstddef>

#include "common/tuning.h"
#include "platform/os.h"
#include "platform/parallel.h"

namespace vemra32 {
namespace {

// Calls request(first, bytes) for one run of whole pages inside [data, data +
// size) a thread of `budget`, the runs together covering all of them.
template <class Request>
void forSharesOfPages(ThreadBudget budget, void* data, std::size_t size, Request request) {
  const os::PageSpan block = os::wholePagesWithin(data, size);
  const std::size_t page = os::pageSize();
  const EvenSplit split{block.size / page, budget.threads()};
  parallelTasks(budget, split.parts, [&](std::size_t part) {
    const std::size_t pages = split.end(part) - split.begin(part);
    if (pages != 0) request(block.data + split.begin(part) * page, pages * page);
  });
}

}  // namespace

void prefault(ThreadBudget budget, void* data, std::size_t size) {
  if (size < PageRequestBytes) return;
  forSharesOfPages(budget, data, size, os::populateForWriting);
}

void discard(ThreadBudget budget, void* data, std::size_t size) {
  if (size < PageRequestBytes || budget.threads() == 1) return;
  const ThreadBudget shares(std::min(budget.threads(), MaxDiscardThreads));
  forSharesOfPages(shares, data, size, os::discardPages);
}

}  // namespace vemra32
