#include "records/sort/thread_scratch.h"

#include <algorithm>

namespace vemra32::byte_key {

std::span<SortEntry> ThreadScratch::take(std::size_t wanted) {
  wanted = std::min(wanted, MaxEntries);
  thread_local ThreadScratch scratch;
  if (scratch.size_ < wanted) {
    scratch.entries_.reset();  // the old room is given back before the new is asked for
    scratch.entries_ = tryAllocate<SortEntry>(wanted);
    scratch.size_ = scratch.entries_ ? wanted : 0;
  }
  return {scratch.entries_.get(), scratch.size_};
}

}  // namespace vemra32::byte_key
