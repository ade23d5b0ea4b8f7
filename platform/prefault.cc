#include "platform/prefault.h"

#include "platform/os.h"
#include "platform/parallel.h"

namespace vemra32 {

void prefault(ThreadBudget budget, void* data, std::size_t size) {
  if (size < PrefaultBytes) return;
  const os::PageSpan block = os::wholePagesWithin(data, size);
  const std::size_t page = os::pageSize();
  const EvenSplit split{block.size / page, budget.threads()};
  parallelTasks(budget, split.parts, [&](std::size_t part) {
    const std::size_t pages = split.end(part) - split.begin(part);
    if (pages != 0) os::populateForWriting(block.data + split.begin(part) * page, pages * page);
  });
}

}  // namespace vemra32
