#include "input/text_store.h"

#include <algorithm>
#include <cstdint>

#include "platform/worker_pool.h"

namespace vemra32 {

TextStore::~TextStore() { os::releaseRegion(region_); }

// The store is a memory region of its own, so that growing it need not copy
// the text read so far (os::growRegion). It grows by half, so that it grows
// seldom; when that much cannot be had, by what is needed, at last with the
// memory of the worker threads given back.
bool TextStore::reserveMore(std::size_t extra) {
  if (region_.capacity - size_ >= extra) return true;
  if (extra > SIZE_MAX / 2 - size_) return false;
  std::size_t needed = size_ + extra;
  std::size_t generous = std::max(needed, region_.capacity + region_.capacity / 2);
  return os::growRegion(region_, generous) || os::growRegion(region_, needed) ||
         (releaseWorkers() && os::growRegion(region_, needed));
}

}  // namespace vemra32
