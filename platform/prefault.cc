#include "platform/prefault.h"

#include <cstdint>

#include "platform/os.h"
#include "platform/parallel.h"

namespace vemra32 {

void prefault(ThreadBudget budget, void* data, std::size_t size) {
  if (size < PrefaultBytes) return;
  const std::uintptr_t page = os::pageSize();
  auto start = reinterpret_cast<std::uintptr_t>(data);
  std::uintptr_t begin = (start + page - 1) & ~(page - 1);
  std::uintptr_t end = (start + size) & ~(page - 1);
  if (end <= begin) return;
  const EvenSplit split{(end - begin) / page, budget.threads()};
  parallelTasks(budget, split.parts, [&](std::size_t part) {
    std::size_t pages = split.end(part) - split.begin(part);
    if (pages == 0) return;
    os::populateForWriting(reinterpret_cast<void*>(begin + split.begin(part) * page), pages * page);
  });
}

}  // namespace vemra32
