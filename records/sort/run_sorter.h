// RunSorter is the byte-key sort of one thread: a most-significant-byte
// radix sort of a run on the bytes its heads cache. A run first skips the
// bytes all its keys share, then is spread by its first differing byte; keys
// that end there are equal and are put in input order at once. A run that has
// used up its eight cached bytes loads the next eight into its heads. Small
// runs go to SmallRunSorter. Digits big enough to be worth another thread are
// handed on to the queue. The sorter holds views of the text, of its scratch
// and of the queue, which its caller owns.
#ifndef VEMRA32_RECORDS_SORT_RUN_SORTER_H_
#define VEMRA32_RECORDS_SORT_RUN_SORTER_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "common/tuning.h"
#include "records/sort/equal_keys.h"
#include "records/sort/radix_step.h"
#include "records/sort/run_heads.h"
#include "records/sort/small_run_sort.h"
#include "records/sort/sort_tasks.h"
#include "records/sort/thread_scratch.h"
#include "records/sort_entry.h"

namespace vemra32::byte_key {

template <bool Reverse>
class RunSorter {
 public:
  // `scratch` is room for the radix steps of runs up to its size. Digits of
  // at least `handOn` entries go to `queue` (where there is one) for any
  // thread to sort. A sorter that `helps` (with a queue) stops between its
  // steps to help with the loops that other tasks share; meant for work too
  // small to be handed on, which holds up no end itself.
  RunSorter(const char* text, std::span<SortEntry> scratch, SortQueue* queue = nullptr,
            std::size_t handOn = SIZE_MAX, bool helps = false)
      : text_(text),
        scratch_(scratch),
        queue_(queue),
        handOn_(handOn),
        helps_(queue != nullptr && helps) {}

  // Sorts a run at `level`, and gives it `back` its heads.
  void sort(SortEntry* first, SortEntry* last, Level level, HeadBack back = {}) const {
    const HeldHeads rest = sortAllButHeads(first, last, level, back);
    rest.back.apply(rest.first, rest.last);
  }

  // Sorts the entries of one digit of a radix step, and gives them their
  // heads back.
  void sortDigit(const Digit& digit) const {
    if (digit.size() >= 2 && digit.digit != endedDigit<Reverse>()) {
      return sort(digit.first, digit.last, {digit.level.depth, digit.level.byte + 1}, digit.back);
    }
    if (digit.size() >= 2) sortByPlace(digit.first, digit.last, scratch_);
    digit.back.apply(digit.first, digit.last);
  }

 private:
  // The part of a run that a sort went on with to the end: its entries still
  // hold the deeper heads they loaded, and are to get `back` theirs.
  struct HeldHeads {
    SortEntry* first;
    SortEntry* last;
    HeadBack back;
  };

  // Sorts a run as `sort` does, but for the heads of the part it went on with
  // last, which it returns. Recurses into all digits but the largest, which
  // it goes on with itself, so the recursion is at most log2(size) deep.
  HeldHeads sortAllButHeads(SortEntry* first, SortEntry* last, Level level, HeadBack back) const {
    while (last - first > 1) {
      if (helps_) queue_->helpWithOpenLoops();
      if (level.byte == 8) {
        if (sameKeys(first, last, text_, level.known())) {
          sortByPlace(first, last, scratch_);
          break;
        }
        back = back.before(first->head);
        level = {level.depth + 1, 0};
        loadHeads(first, last, text_, level.depth);
      }
      level = skipShared(level, spreadOf(first, last));
      if (level.byte == 8) continue;
      if (last - first <= static_cast<std::ptrdiff_t>(SmallRun)) {
        SmallRunSorter<Reverse>(text_, scratch_).sort(first, last, level.known());
        break;
      }
      const Bounds bounds = group(first, last, level);
      const std::size_t largest = largestDigit(bounds);
      sortOtherDigits(first, bounds, largest, level, back);
      last = first + bounds[largest + 1];
      first += bounds[largest];
      if (largest == endedDigit<Reverse>()) {
        sortByPlace(first, last, scratch_);
        break;
      }
      ++level.byte;
    }
    return {first, last, back};
  }

  // Groups a run by its digits at `level`, stably where the scratch has room.
  Bounds group(SortEntry* first, SortEntry* last, Level level) const {
    Bounds bounds;
    if (static_cast<std::size_t>(last - first) <= scratch_.size()) {
      groupStably(first, last, DigitAt<Reverse>(level), bounds, scratch_.data());
    } else {
      groupInPlace(first, last, DigitAt<Reverse>(level), bounds);
    }
    return bounds;
  }

  // Sorts, or hands on, every digit of a run grouped at `level` but
  // `largest`.
  void sortOtherDigits(SortEntry* first, const Bounds& bounds, std::size_t largest, Level level,
                       HeadBack back) const {
    for (std::size_t d = 0; d < Digits; ++d) {
      if (d == largest || bounds[d] == bounds[d + 1]) continue;
      const Digit digit{first + bounds[d], first + bounds[d + 1], d, level, back};
      if (queue_ != nullptr && digit.size() >= handOn_) {
        queue_->add({DigitTask{digit}, digit.size()});
      } else {
        sortDigit(digit);
      }
    }
  }

  const char* text_;
  std::span<SortEntry> scratch_;
  SortQueue* queue_;
  std::size_t handOn_;
  bool helps_;
};

// Sorts a digit handed on to any thread, moving it into place first where it
// lies in the other array.
template <bool Reverse>
void sortHandedOn(const DigitTask& task, const char* text, SortQueue* queue, std::size_t handOn) {
  const Digit& digit = task.digit;
  const std::size_t size = digit.size();
  std::span<SortEntry> scratch;
  switch (task.place) {
    case DigitPlace::Home:
      scratch = ThreadScratch::take(size);
      break;
    case DigitPlace::HomeBeside:
      scratch = {task.other, size};
      break;
    case DigitPlace::InOtherArray:
      std::memcpy(digit.first, task.other, size * sizeof(SortEntry));
      scratch = {task.other, size};
      break;
  }
  RunSorter<Reverse>(text, scratch, queue, handOn, size < handOn).sortDigit(digit);
}

}  // namespace vemra32::byte_key

#endif  // VEMRA32_RECORDS_SORT_RUN_SORTER_H_
