#include "platform/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace vemra32 {

void preferHugePages(const void* data, std::size_t size) {
  constexpr std::uintptr_t HugePageBytes = std::uintptr_t{1} << 21;
  auto start = reinterpret_cast<std::uintptr_t>(data);
  std::uintptr_t begin = (start + HugePageBytes - 1) & ~(HugePageBytes - 1);
  std::uintptr_t end = (start + size) & ~(HugePageBytes - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace vemra32
