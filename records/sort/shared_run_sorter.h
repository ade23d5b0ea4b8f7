// SharedRunSorter takes a big run of the byte-key sort through radix steps
// whose passes are loops shared with the threads that are idle: the pass
// over the heads, the loading of deeper heads, and a radix step that keeps
// the order within a digit (counted and moved in parts). A step moves a run
// from the entries to the same places in `room`, an array as big as the run,
// or back. Digits that are big are taken further the same way, the chain of
// largest digits first; the others go to the queue as they are found, each
// with its places in the other array for room. The passes touch no thread's
// scratch: threads in the middle of their own runs help with them. The sorter
// holds views of the queue, the text, the entries and the room, which its
// caller owns.
#ifndef VEMRA32_RECORDS_SORT_SHARED_RUN_SORTER_H_
#define VEMRA32_RECORDS_SORT_SHARED_RUN_SORTER_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/tuning.h"
#include "platform/parallel.h"
#include "records/sort/radix_step.h"
#include "records/sort/run_heads.h"
#include "records/sort/run_sorter.h"
#include "records/sort/sort_tasks.h"
#include "records/sort_entry.h"

namespace vemra32::byte_key {

template <bool Reverse>
class SharedRunSorter {
 public:
  // The most parts a shared pass is cut into.
  static constexpr std::size_t MaxParts = MaxSharedParts;

  // Sorts the run from `base` on, whose size `room` holds, with passes cut
  // into `parts` parts; digits of at least `big` entries are taken further
  // here. REQUIRES: 1 <= parts <= MaxParts.
  SharedRunSorter(SortQueue& queue, const char* text, SortEntry* base, SortEntry* room,
                  std::size_t big, std::size_t parts)
      : queue_(queue), text_(text), base_(base), room_(room), big_(big), parts_(parts) {}

  void sort(SortEntry* first, SortEntry* last) {
    waiting_.reserve(static_cast<std::size_t>(last - first) / big_ + 1);
    waiting_.push_back({first, last, {0, 0}, false, {}});
    while (!waiting_.empty()) {
      auto biggest =
          std::max_element(waiting_.begin(), waiting_.end(),
                           [](const BigRun& a, const BigRun& b) { return a.size() < b.size(); });
      const BigRun run = *biggest;
      waiting_.erase(biggest);
      descend(run);
    }
  }

 private:
  // A big run still to be taken through radix steps, in the room or not;
  // `back` as for RunSorter::sort.
  struct BigRun {
    SortEntry* first;
    SortEntry* last;
    Level level;
    bool inRoom;
    HeadBack back;
    std::size_t size() const { return static_cast<std::size_t>(last - first); }
  };

  SortEntry* counterpart(SortEntry* entry, bool inRoom) const {
    return inRoom ? base_ + (entry - room_) : room_ + (entry - base_);
  }

  // Takes a big run through radix steps, going on with its largest digit
  // while that is big: the chain of largest digits is the longest work, and
  // the digits that fall off it are handed on as it goes. The other big
  // digits wait until the chain ends.
  void descend(BigRun run) {
    SortEntry* first = run.first;
    SortEntry* last = run.last;
    Level level = run.level;
    bool inRoom = run.inRoom;
    HeadBack back = run.back;
    while (true) {
      if (level.byte == 8) {
        back = back.before(first->head);
        level = {level.depth + 1, 0};
        inParts(first, last,
                [&](SortEntry* from, SortEntry* to) { loadHeads(from, to, text_, level.depth); });
      }
      level = skipShared(level, sharedSpreadOf(first, last));
      if (level.byte == 8) continue;
      SortEntry* into = counterpart(first, inRoom);
      const Bounds bounds = group(first, last, into, DigitAt<Reverse>(level));
      inRoom = !inRoom;
      const std::size_t largest = largestDigit(bounds);
      const bool goOn = isBig(bounds, largest);
      for (std::size_t d = 0; d < Digits; ++d) {
        if ((goOn && d == largest) || bounds[d] == bounds[d + 1]) continue;
        const Digit digit{into + bounds[d], into + bounds[d + 1], d, level, back};
        if (isBig(bounds, d)) {
          waiting_.push_back(
              {digit.first, digit.last, {level.depth, level.byte + 1}, inRoom, back});
        } else {
          handOn(digit, inRoom);
        }
      }
      if (!goOn) return;
      first = into + bounds[largest];
      last = into + bounds[largest + 1];
      ++level.byte;
    }
  }

  // Whether digit d is big enough to be taken further with shared passes.
  bool isBig(const Bounds& bounds, std::size_t d) const {
    return bounds[d + 1] - bounds[d] >= big_ && d != endedDigit<Reverse>();
  }

  // Gives a digit that is not big, in the room or not, to the queue.
  void handOn(const Digit& digit, bool inRoom) {
    SortEntry* other = counterpart(digit.first, inRoom);
    if (digit.size() == 1) {  // settled: only taken home and given its head back
      SortEntry* home = inRoom ? other : digit.first;
      *home = *digit.first;
      return digit.back.apply(home, home + 1);
    }
    const DigitTask task =
        inRoom ? DigitTask{{other, other + digit.size(), digit.digit, digit.level, digit.back},
                           DigitPlace::InOtherArray,
                           digit.first}
               : DigitTask{digit, DigitPlace::HomeBeside, other};
    if (digit.size() <= SmallRun) return sortHandedOn<Reverse>(task, text_, nullptr, SIZE_MAX);
    queue_.add({task, task.size()});
  }

  template <class Body>
  void inParts(SortEntry* first, SortEntry* last, Body body) {
    EvenSplit split{static_cast<std::size_t>(last - first), parts_};
    queue_.shareLoop(parts_, [&](std::size_t part) {
      body(first + split.begin(part), first + split.end(part));
    });
  }

  Spread sharedSpreadOf(SortEntry* first, SortEntry* last) {
    std::array<Spread, MaxParts> spreads;
    EvenSplit split{static_cast<std::size_t>(last - first), parts_};
    queue_.shareLoop(parts_, [&](std::size_t part) {
      Spread spread;
      for (const SortEntry* e = first + split.begin(part); e != first + split.end(part); ++e) {
        spread.add(*first, *e);
      }
      spreads[part] = spread;
    });
    Spread all;
    for (std::size_t part = 0; part < parts_; ++part) all.add(spreads[part]);
    return all;
  }

  // A radix step that keeps the order within each digit, from [first, last)
  // to `into`.
  template <class DigitOf>
  Bounds group(const SortEntry* first, const SortEntry* last, SortEntry* into, DigitOf digitOf) {
    EvenSplit split{static_cast<std::size_t>(last - first), parts_};
    std::array<DigitCounts, MaxParts> next;
    queue_.shareLoop(parts_, [&](std::size_t part) {
      next[part] = {};
      countDigits(first + split.begin(part), first + split.end(part), digitOf, next[part]);
    });
    Bounds bounds;
    std::size_t total = 0;
    for (std::size_t d = 0; d < Digits; ++d) {
      bounds[d] = total;
      for (std::size_t part = 0; part < parts_; ++part) {
        std::size_t size = next[part][d];
        next[part][d] = total;
        total += size;
      }
    }
    bounds[Digits] = total;
    queue_.shareLoop(parts_, [&](std::size_t part) {
      moveByDigit(first + split.begin(part), first + split.end(part), digitOf, next[part], into);
    });
    return bounds;
  }

  SortQueue& queue_;
  const char* text_;
  SortEntry* base_;
  SortEntry* room_;
  std::size_t big_;
  std::size_t parts_;
  std::vector<BigRun> waiting_;  // disjoint runs of at least big_ entries each
};

}  // namespace vemra32::byte_key

#endif  // VEMRA32_RECORDS_SORT_SHARED_RUN_SORTER_H_
