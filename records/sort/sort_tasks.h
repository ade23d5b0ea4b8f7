// The tasks of the byte-key sort, which its threads take from one queue,
// biggest first: a range of buckets to sort, or a digit of a radix step that
// another task handed on. A task names entries that the sort's caller owns;
// the queue owns only the tasks.
#ifndef VEMRA32_RECORDS_SORT_SORT_TASKS_H_
#define VEMRA32_RECORDS_SORT_SORT_TASKS_H_

#include <cstddef>
#include <variant>

#include "platform/task_queue.h"
#include "records/sort/radix_step.h"
#include "records/sort/run_heads.h"
#include "records/sort_entry.h"

namespace vemra32::byte_key {

// The buckets [begin, end), each to be sorted on its own.
struct BucketRange {
  std::size_t begin;
  std::size_t end;
};

// Digit `digit` of a radix step at `level`: the entries [first, last), to be
// sorted from the next key byte on and given `back` their heads.
struct Digit {
  SortEntry* first;
  SortEntry* last;
  std::size_t digit;
  Level level;
  HeadBack back;
  std::size_t size() const { return static_cast<std::size_t>(last - first); }
};

// Where the entries of a handed-on digit lie, and the room its radix steps
// use. A digit of a run whose passes were shared (SharedRunSorter) has its
// places in the other array of that run, `other`.
enum class DigitPlace {
  Home,         // in place; the sorting thread's own scratch is the room
  HomeBeside,   // in place; `other` is the room
  InOtherArray  // at `other`: moved into place first, and the places it left are the room
};

// A digit handed on to any thread: `digit` names the places it is sorted in.
struct DigitTask {
  Digit digit;
  DigitPlace place = DigitPlace::Home;
  SortEntry* other = nullptr;  // for HomeBeside and InOtherArray only
  std::size_t size() const { return digit.size(); }
};

// One task of the queue, with the number of entries it sorts.
struct SortTask {
  std::variant<BucketRange, DigitTask> work;
  std::size_t entries;
  std::size_t size() const { return entries; }
};

using SortQueue = TaskQueue<SortTask>;

}  // namespace vemra32::byte_key

#endif  // VEMRA32_RECORDS_SORT_SORT_TASKS_H_
