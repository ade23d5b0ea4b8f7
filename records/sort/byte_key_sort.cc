// The scheduler of the byte-key sort: the buckets become tasks of one queue,
// each bucket big enough a task of its own and the others in ranges; the
// biggest buckets have the passes of their radix steps shared (by way of
// room beside them) and the rest are sorted by RunSorter, which hands on the
// digits big enough to be worth another thread. No step waits for all
// threads, so a thread is idle only when no work is left that is not being
// done; a thread on a task too small to hold up the end stops between its
// steps to help with the shared passes.
#include "records/sort/byte_key_sort.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "common/tuning.h"
#include "platform/try_allocate.h"
#include "records/sort/equal_keys.h"
#include "records/sort/run_sorter.h"
#include "records/sort/shared_run_sorter.h"
#include "records/sort/sort_tasks.h"
#include "records/sort/thread_scratch.h"

namespace vemra32 {
namespace {

using byte_key::BucketRange;
using byte_key::DigitTask;
using byte_key::SortTask;

// The room beside a big bucket, for its shared radix steps.
struct BucketRoom {
  std::size_t bucket;
  SortEntry* room;
};

template <bool Reverse>
class BucketScheduler {
 public:
  // Bucket b of `entries` is [starts[b], starts[b + 1]). REQUIRES: starts is
  // not empty.
  BucketScheduler(ThreadBudget budget, SortEntry* entries, std::span<const std::size_t> starts,
                  const char* text)
      : budget_(budget),
        entries_(entries),
        starts_(starts),
        text_(text),
        buckets_(starts.size() - 1),
        count_(starts[buckets_]),
        handOn_(handOnEntries(count_, budget.threads())),
        big_(bigBucketEntries(count_, budget.threads())),
        rangeSize_(rangeSize(buckets_, budget.threads(), BucketRangeLeast)),
        parts_(std::min(budget.threads(), MaxSharedParts)),
        queue_(queueCapacity()) {}

  UsedRoom run() {
    takeRoomForBigBuckets();
    addBucketTasks();
    queue_.run(budget_, [this](const SortTask& task) { take(task); });
    return {std::move(room_), roomEntries_};
  }

 private:
  std::size_t sizeOf(std::size_t bucket) const { return starts_[bucket + 1] - starts_[bucket]; }

  // Tasks never wait more than this many at once: a digit handed on holds
  // more than SmallRun entries, and a bucket of its own breaks at most one
  // range of buckets in two.
  std::size_t queueCapacity() const {
    return count_ / (SmallRun + 1) + 2 * (count_ / OwnTask) + buckets_ / rangeSize_ + 2;
  }

  // Big buckets have their radix steps shared, by way of room beside them;
  // without it (on one thread, or where memory is short) they are sorted as
  // the others.
  void takeRoomForBigBuckets() {
    std::size_t bigEntries = 0;
    for (std::size_t b = 0; b < buckets_; ++b) {
      if (sizeOf(b) >= big_) bigEntries += sizeOf(b);
    }
    if (budget_.threads() == 1 || bigEntries == 0) return;
    room_ = tryAllocate<SortEntry>(bigEntries);
    if (!room_) return;
    roomEntries_ = bigEntries;
    for (std::size_t b = 0, used = 0; b < buckets_; ++b) {
      if (sizeOf(b) >= big_)
        rooms_.push_back({b, room_.get() + std::exchange(used, used + sizeOf(b))});
    }
  }

  // The room of a bucket, or null for one without.
  SortEntry* roomOf(std::size_t bucket) const {
    auto it = std::lower_bound(rooms_.begin(), rooms_.end(), bucket,
                               [](const BucketRoom& r, std::size_t b) { return r.bucket < b; });
    return it != rooms_.end() && it->bucket == bucket ? it->room : nullptr;
  }

  // Every bucket of at least OwnTask entries a task, the others in ranges of
  // rangeSize_ buckets at most.
  void addBucketTasks() {
    std::size_t rangeBegin = 0;
    for (std::size_t b = 0; b < buckets_; ++b) {
      if (sizeOf(b) < OwnTask && b + 1 - rangeBegin < rangeSize_) continue;
      if (sizeOf(b) >= OwnTask) {
        if (rangeBegin != b) add({rangeBegin, b});
        add({b, b + 1});
      } else {
        add({rangeBegin, b + 1});
      }
      rangeBegin = b + 1;
    }
    if (rangeBegin != buckets_) add({rangeBegin, buckets_});
  }

  void add(BucketRange range) { queue_.add({range, starts_[range.end] - starts_[range.begin]}); }

  void take(const SortTask& task) {
    if (const auto* digit = std::get_if<DigitTask>(&task.work)) {
      return byte_key::sortHandedOn<Reverse>(*digit, text_, &queue_, handOn_);
    }
    sortBuckets(std::get<BucketRange>(task.work));
  }

  void sortBuckets(BucketRange range) {
    SortEntry* first = entries_ + starts_[range.begin];
    SortEntry* last = entries_ + starts_[range.end];
    const auto size = static_cast<std::size_t>(last - first);
    if (range.end == range.begin + 1) {
      // A bucket of equal keys, such as the empty lines of a text, is
      // settled at once.
      if (size >= 2 && byte_key::sameKeys(first, last, text_, 0)) {
        return byte_key::sortByPlace(first, last, byte_key::ThreadScratch::take(size));
      }
      if (SortEntry* room = roomOf(range.begin)) {
        return byte_key::SharedRunSorter<Reverse>(queue_, text_, first, room, big_, parts_)
            .sort(first, last);
      }
    }
    byte_key::RunSorter<Reverse> sorter(text_, byte_key::ThreadScratch::take(size), &queue_,
                                        handOn_, size < handOn_);
    for (std::size_t b = range.begin; b < range.end; ++b) {
      if (sizeOf(b) >= 2) sorter.sort(entries_ + starts_[b], entries_ + starts_[b + 1], {0, 0});
    }
  }

  ThreadBudget budget_;
  SortEntry* entries_;
  std::span<const std::size_t> starts_;
  const char* text_;
  std::size_t buckets_;
  std::size_t count_;
  std::size_t handOn_;
  std::size_t big_;
  std::size_t rangeSize_;
  std::size_t parts_;
  byte_key::SortQueue queue_;
  TriedArray<SortEntry> room_;
  std::size_t roomEntries_ = 0;
  std::vector<BucketRoom> rooms_;  // of the buckets with room, by bucket
};

}  // namespace

UsedRoom sortByteKeyBuckets(ThreadBudget budget, SortEntry* entries,
                            std::span<const std::size_t> starts, const char* text, bool reverse) {
  if (reverse) return BucketScheduler<true>(budget, entries, starts, text).run();
  return BucketScheduler<false>(budget, entries, starts, text).run();
}

}  // namespace vemra32
