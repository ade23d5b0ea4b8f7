#include "platform/huge_pages.h"

#include <cstdint>

#include "platform/os.h"

namespace vemra32 {

void preferHugePages(void* data, std::size_t size) {
  const std::uintptr_t page = os::pageSize();
  auto start = reinterpret_cast<std::uintptr_t>(data);
  std::uintptr_t begin = (start + page - 1) & ~(page - 1);
  std::uintptr_t end = (start + size) & ~(page - 1);
  if (end > begin) os::adviseHugePages(reinterpret_cast<void*>(begin), end - begin);
}

}  // namespace vemra32
