#include "platform/text_store.h"

#include <algorithm>
#include <cstdint>

#include "platform/huge_pages.h"

namespace vemra32 {

TextStore::~TextStore() { os::releaseRegion(region_); }

// The store is a memory region of its own, so that growing it need not copy
// the text read so far (os::growRegion).
bool TextStore::reserveMore(std::size_t extra) {
  if (region_.capacity - size_ >= extra) return true;
  if (extra > SIZE_MAX / 2 - size_) return false;
  std::size_t wanted = std::max(size_ + extra, region_.capacity + region_.capacity / 2);
  if (!os::growRegion(region_, wanted)) return false;
  if (region_.capacity >= HugePageHintBytes) preferHugePages(region_.data, region_.capacity);
  return true;
}

}  // namespace vemra32
