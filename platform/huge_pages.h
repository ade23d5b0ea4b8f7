// A hint that a big block of fresh memory will be filled soon: the system may
// back it with huge pages, which saves most of the page faults (and the
// kernel's page-by-page zeroing) while it is filled. Only a hint: it changes
// no contents, and it is ignored where huge pages are not available.
#ifndef VEMRA32_PLATFORM_HUGE_PAGES_H_
#define VEMRA32_PLATFORM_HUGE_PAGES_H_

#include <cstddef>

namespace vemra32 {

// Blocks smaller than this are left alone: they would get no whole huge page.
inline constexpr std::size_t HugePageHintBytes = std::size_t{1} << 22;

// Blocks that are mostly gone through in order (entries, scratch room, output
// batches) are left in small pages below this size. A huge page made of memory
// that the system had handed back costs about twice as much to fault in as
// small pages; below this size the small pages' TLB misses, and their freeing
// at exit, cost less than that. The text, read all over by every step, takes
// huge pages from HugePageHintBytes on.
inline constexpr std::size_t InOrderHugePageBytes = std::size_t{64} << 20;

// Gives the hint for the whole pages inside [data, data + size). A mapping
// that starts and ends on page boundaries keeps one set of flags, so it can
// still grow with mremap.
void preferHugePages(void* data, std::size_t size);

}  // namespace vemra32

#endif  // VEMRA32_PLATFORM_HUGE_PAGES_H_
