// A hint that a big block of fresh memory will be filled soon: the system may
// back it with huge pages, which saves most of the page faults (and the
// kernel's page-by-page zeroing) while it is filled. Only a hint: it changes
// no contents, and it is ignored where huge pages are not available.
#ifndef VEMRA32_PLATFORM_HUGE_PAGES_H_
#define VEMRA32_PLATFORM_HUGE_PAGES_H_

#include <cstddef>

#include "common/tuning.h"

namespace vemra32 {

// Gives the hint for the whole pages inside [data, data + size); callers give
// it for blocks of HugePageBytes or more, the text included. A mapping
// that starts and ends on page boundaries keeps one set of flags, so it can
// still grow with mremap.
void preferHugePages(void* data, std::size_t size);

}  // namespace vemra32

#endif  // VEMRA32_PLATFORM_HUGE_PAGES_H_
