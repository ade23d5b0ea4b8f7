// In-place distribution of entries into 256 classes: afterwards the entries
// of class c occupy [bounds[c], bounds[c + 1]) of the range, in no particular
// order within a class. flagSort does it on the calling thread;
// distributeInParallel on many, by blocks, after the scheme of in-place
// parallel sample and radix sorts (IPS4o): every task groups its stripe into
// blocks of one class, the blocks are then swapped into the regions of their
// classes, and the entries that filled no whole block go into the gaps last.
// Besides the range itself it needs a block per class and task (1 KiB each)
// of scratch, which the calling thread allocates. classOf must give values in
// [0, 256).
#ifndef VEMRA32_RECORDS_SORT_IN_PLACE_DISTRIBUTION_H_
#define VEMRA32_RECORDS_SORT_IN_PLACE_DISTRIBUTION_H_

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "common/tuning.h"
#include "platform/parallel.h"
#include "platform/raw_vector.h"
#include "platform/thread_budget.h"

namespace vemra32 {

inline constexpr std::size_t DistributionClasses = 256;

// Turns the number of entries of every class, in `next`, into where each
// class begins, in both `next` and bounds[0, N); bounds[N] is the total.
template <std::size_t N>
void placeClasses(std::array<std::size_t, N>& next, std::size_t* bounds) {
  std::size_t total = 0;
  for (std::size_t c = 0; c < N; ++c) {
    bounds[c] = total;
    total += next[c];
    next[c] = bounds[c];
  }
  bounds[N] = total;
}

// `bounds` has Classes + 1 places, positions relative to `data`; classOf
// gives 0 to Classes - 1.
template <std::size_t Classes = DistributionClasses, class Entry, class ClassOf>
void flagSort(Entry* data, std::size_t count, ClassOf classOf, std::size_t* bounds) {
  std::array<std::size_t, Classes> next{};
  for (std::size_t i = 0; i < count; ++i) ++next[classOf(data[i])];
  placeClasses(next, bounds);
  // Every entry not yet in place is swapped into the first place of its
  // class that holds an entry of another class, until the one in hand belongs
  // where it was taken from. Entries already in their class's part stay
  // where they are, unread but once and never written: in a skewed range,
  // where most entries share a class, most are.
  for (std::size_t c = 0; c < Classes; ++c) {
    for (;;) {
      while (next[c] < bounds[c + 1] && classOf(data[next[c]]) == c) ++next[c];
      if (next[c] == bounds[c + 1]) break;
      Entry entry = data[next[c]];
      for (std::size_t target = classOf(entry); target != c; target = classOf(entry)) {
        // The entry in hand is outside its class's part, so a place in it
        // holds an entry of another class.
        std::size_t& place = next[target];
        while (classOf(data[place]) == target) ++place;
        std::swap(entry, data[place++]);
      }
      data[next[c]++] = entry;
    }
  }
}

namespace distribution_detail {

template <class Entry, class ClassOf>
class ParallelDistribution {
 public:
  static constexpr std::size_t Classes = DistributionClasses;
  static constexpr std::size_t Block =
      std::max<std::size_t>(1, DistributionBlockBytes / sizeof(Entry));

  ParallelDistribution(ThreadBudget budget, Entry* data, std::size_t count, ClassOf classOf,
                       std::size_t tasks)
      : budget_(budget),
        data_(data),
        count_(count),
        classOf_(classOf),
        stripes_(tasks),
        regions_(Classes) {
    std::size_t blocks = count / Block;
    for (std::size_t t = 0; t < tasks; ++t) stripes_[t].begin = blocks * t / tasks * Block;
    for (std::size_t t = 0; t + 1 < tasks; ++t) stripes_[t].end = stripes_[t + 1].begin;
    stripes_[tasks - 1].end = count;
    buffers_.resize(tasks * Classes * Block);
    held_.resize(tasks * 2 * Block);
    spilled_.resize(Classes * Block);
  }

  void run(std::size_t* bounds) {
    parallelTasks(budget_, stripes_.size(), [&](std::size_t t) { groupStripe(t); });
    placeRegions(bounds);
    parallelTasks(budget_, Classes, [&](std::size_t c) { gatherFullBlocks(c); });
    parallelTasks(budget_, stripes_.size(), [&](std::size_t t) { permuteBlocks(t); });
    if (overflowSlot_ < count_) {
      std::copy_n(overflow_.begin(), count_ - overflowSlot_, data_ + overflowSlot_);
    }
    for (std::size_t c = 0; c < Classes; ++c) saveSpill(c);
    parallelTasks(budget_, Classes, [&](std::size_t c) { fillGaps(c); });
  }

 private:
  struct Stripe {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t fullEnd = 0;  // [begin, fullEnd) holds whole blocks after grouping
    std::array<std::size_t, Classes> blocks{};    // whole blocks of each class
    std::array<std::size_t, Classes> buffered{};  // entries left in the task's buffers
  };
  // The block slots of one class: [begin, end); whole blocks of this class go
  // to [begin, write); [write, read) holds blocks not yet looked at. Each on
  // a cache line of its own, as tasks update them all the time.
  struct alignas(64) Region {
    std::size_t start = 0;  // where the class begins
    std::size_t begin = 0;  // start rounded up to a whole block
    std::size_t end = 0;
    std::size_t write = 0;
    std::size_t read = 0;
    std::size_t spilled = 0;  // entries of this class that lay beyond its end
    std::mutex lock;
    std::atomic<std::size_t> readers{0};
  };

  Entry* buffer(std::size_t task, std::size_t c) {
    return buffers_.data() + (task * Classes + c) * Block;
  }

  // Moves every whole block's worth of entries of one class to the front of
  // the stripe; the rest stays in the task's buffers.
  void groupStripe(std::size_t t) {
    Stripe& stripe = stripes_[t];
    std::size_t write = stripe.begin;
    for (std::size_t i = stripe.begin; i < stripe.end; ++i) {
      std::size_t c = classOf_(data_[i]);
      Entry* held = buffer(t, c);
      held[stripe.buffered[c]++] = data_[i];
      if (stripe.buffered[c] == Block) {
        std::copy(held, held + Block, data_ + write);  // only over entries already read
        write += Block;
        stripe.buffered[c] = 0;
        ++stripe.blocks[c];
      }
    }
    stripe.fullEnd = write;
  }

  bool isFullBlock(std::size_t position) const {
    auto after = std::upper_bound(stripes_.begin(), stripes_.end(), position,
                                  [](std::size_t p, const Stripe& s) { return p < s.begin; });
    return position < std::prev(after)->fullEnd;
  }

  // Every class begins where the entries of the classes before it end; its
  // region of block slots is that range rounded up to whole blocks at both
  // ends, which leaves room for all its whole blocks.
  void placeRegions(std::size_t* bounds) {
    std::size_t total = 0;
    for (std::size_t c = 0; c < Classes; ++c) {
      bounds[c] = total;
      for (const Stripe& stripe : stripes_) total += stripe.blocks[c] * Block + stripe.buffered[c];
    }
    bounds[Classes] = total;
    for (std::size_t c = 0; c < Classes; ++c) {
      Region& region = regions_[c];
      region.start = bounds[c];
      region.begin = roundUp(bounds[c]);
      region.end = roundUp(bounds[c + 1]);
      region.write = region.begin;
    }
  }

  std::size_t roundUp(std::size_t position) const { return (position + Block - 1) / Block * Block; }

  std::size_t fullBlocksIn(std::size_t begin, std::size_t end) const {
    std::size_t blocks = 0;
    for (const Stripe& stripe : stripes_) {
      std::size_t from = std::max(begin, stripe.begin);
      std::size_t to = std::min(end, stripe.fullEnd);
      if (from < to) blocks += (to - from) / Block;
    }
    return blocks;
  }

  // Moves the whole blocks inside the region of class c to its front; those
  // at the front that are of class c already stay where they are (in input
  // that is nearly in order, most are).
  void gatherFullBlocks(std::size_t c) {
    Region& region = regions_[c];
    std::size_t fullEnd = region.begin + fullBlocksIn(region.begin, region.end) * Block;
    std::size_t from = fullEnd;
    for (std::size_t to = region.begin; to < fullEnd; to += Block) {
      if (isFullBlock(to)) continue;
      while (!isFullBlock(from)) from += Block;
      std::copy(data_ + from, data_ + from + Block, data_ + to);
      from += Block;
    }
    region.read = fullEnd;
    while (region.write < region.read && classOf_(data_[region.write]) == c) {
      region.write += Block;
    }
  }

  // Takes the last block not yet looked at of class c into `into`.
  bool takeBlock(std::size_t c, Entry* into) {
    Region& region = regions_[c];
    std::size_t slot;
    {
      std::lock_guard<std::mutex> guard(region.lock);
      if (region.write >= region.read) return false;
      region.read -= Block;
      slot = region.read;
      region.readers.fetch_add(1, std::memory_order_relaxed);
    }
    std::copy(data_ + slot, data_ + slot + Block, into);
    region.readers.fetch_sub(1, std::memory_order_release);
    return true;
  }

  // Puts `block` into the next slot of its class. When that slot held a
  // block not yet looked at, that block is moved to `displaced` and true
  // returned.
  bool putBlock(const Entry* block, Entry* displaced) {
    Region& region = regions_[classOf_(block[0])];
    std::size_t slot;
    bool occupied;
    {
      std::lock_guard<std::mutex> guard(region.lock);
      slot = region.write;
      region.write += Block;
      occupied = slot < region.read;
    }
    assert(slot + Block <= region.end);
    if (occupied) {
      std::copy(data_ + slot, data_ + slot + Block, displaced);
      std::copy(block, block + Block, data_ + slot);
      return true;
    }
    // A free slot may still be being read by a task that took it.
    while (region.readers.load(std::memory_order_acquire) != 0) std::this_thread::yield();
    if (slot + Block > count_) {  // the one slot that reaches past the range
      overflowSlot_ = slot;
      std::copy(block, block + Block, overflow_.data());
    } else {
      std::copy(block, block + Block, data_ + slot);
    }
    return false;
  }

  void permuteBlocks(std::size_t t) {
    Entry* held = held_.data() + t * 2 * Block;
    Entry* spare = held + Block;
    // Tasks begin at different classes, as many in each as it has entries.
    std::size_t first = 0;
    while (first + 1 < Classes && regions_[first].end <= stripes_[t].begin) ++first;
    for (std::size_t k = 0; k < Classes; ++k) {
      std::size_t c = (first + k) % Classes;
      while (takeBlock(c, held)) {
        while (putBlock(held, spare)) std::swap(held, spare);
      }
    }
  }

  // The entry at `position` of a block slot, also of the one that reaches past
  // the range.
  const Entry& blockEntry(std::size_t position) const {
    return position >= count_ ? overflow_[position - overflowSlot_] : data_[position];
  }

  // Saves the entries of class c's blocks that lie beyond the class's end.
  void saveSpill(std::size_t c) {
    Region& region = regions_[c];
    std::size_t classEnd = c + 1 < Classes ? regions_[c + 1].start : count_;
    Entry* spill = spilled_.data() + c * Block;
    for (std::size_t at = std::max(region.begin, classEnd); at < region.write; ++at) {
      spill[region.spilled++] = blockEntry(at);
    }
  }

  // Fills the places of class c that hold none of its blocks: before its
  // first whole block and after its last, from the saved spill and the
  // tasks' buffers.
  void fillGaps(std::size_t c) {
    const Region& region = regions_[c];
    std::size_t classEnd = c + 1 < Classes ? regions_[c + 1].start : count_;
    std::size_t headEnd = std::min(region.begin, classEnd);
    std::size_t at = region.start;
    auto place = [&](const Entry& entry) {
      if (at == headEnd) at = std::max(region.write, headEnd);
      data_[at++] = entry;
    };
    const Entry* spill = spilled_.data() + c * Block;
    std::for_each(spill, spill + region.spilled, place);
    for (std::size_t t = 0; t < stripes_.size(); ++t) {
      const Entry* held = buffer(t, c);
      std::for_each(held, held + stripes_[t].buffered[c], place);
    }
  }

  ThreadBudget budget_;
  Entry* data_;
  std::size_t count_;
  ClassOf classOf_;
  std::vector<Stripe> stripes_;
  std::vector<Region> regions_;
  RawVector<Entry> buffers_;  // per task and class, one block
  RawVector<Entry> held_;     // per task, two blocks
  RawVector<Entry> spilled_;  // per class, one block
  std::array<Entry, Block> overflow_{};
  std::size_t overflowSlot_ = SIZE_MAX;
};

}  // namespace distribution_detail

// As flagSort, as `tasks` tasks (tasks >= 1) on the threads `budget` allows.
template <class Entry, class ClassOf>
void distributeInParallel(ThreadBudget budget, Entry* data, std::size_t count, ClassOf classOf,
                          std::size_t* bounds, std::size_t tasks) {
  distribution_detail::ParallelDistribution<Entry, ClassOf>(budget, data, count, classOf, tasks)
      .run(bounds);
}

}  // namespace vemra32

#endif  // VEMRA32_RECORDS_SORT_IN_PLACE_DISTRIBUTION_H_
