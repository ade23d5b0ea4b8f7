/*
 * Narrows a block to its whole pages and hints only if any remain.
 */
#include "platform/huge_pages.h"

#include "platform/os.h"

namespace vemra32 {

void preferHugePages(void* data, std::size_t size) {
  const os::PageSpan pages = os::wholePagesWithin(data, size);
  if (pages.size != 0) os::adviseHugePages(pages.data, pages.size);
}

}  // namespace vemra32
