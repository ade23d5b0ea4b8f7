// A hint that a big block of fresh memory will be filled soon: the system may
// back it with huge pages, which saves most of the page faults (and the
// kernel's page-by-page zeroing) while it is filled. Only a hint: it changes
// no contents, and it is ignored where huge pages are not available.
#ifndef VEMRA32_PLATFORM_HUGE_PAGES_H_
#define VEMRA32_PLATFORM_HUGE_PAGES_H_

#include <cstddef>

namespace vemra32 {

// Blocks are left in small pages below this size, the text included. A huge
// page made of memory that the host had taken back costs more to fault in
// than small pages; below this size that costs more than the TLB misses of
// small pages, also for the text, which every step reads all over. The
// figures are in docs/performance.md.
inline constexpr std::size_t HugePageBytes = std::size_t{64} << 20;

// Gives the hint for the whole pages inside [data, data + size). A mapping
// that starts and ends on page boundaries keeps one set of flags, so it can
// still grow with mremap.
void preferHugePages(void* data, std::size_t size);

}  // namespace vemra32

#endif  // VEMRA32_PLATFORM_HUGE_PAGES_H_
