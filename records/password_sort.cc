#include "records/password_sort.h"

#include <algorithm>

#include "platform/parallel.h"
#include "records/bucket_sort.h"

namespace vemra32 {
namespace {

struct TopHeadBits {
  std::uint32_t operator()(const PasswordEntry& entry) const {
    return static_cast<std::uint32_t>(entry.head >> 48);
  }
};

// Head order, equal heads in input order: a strict total order that agrees
// with WholeKeyLess wherever the heads differ.
struct HeadLess {
  bool operator()(const PasswordEntry& a, const PasswordEntry& b) const {
    if (a.head != b.head) return a.head < b.head;
    return a.input < b.input;
  }
};

// Sorts by whole key the runs of equal heads in [first, last) of entries in
// head order that begin at [from, to); a run may reach beyond `to`.
void sortEqualHeads(PasswordEntry* first, PasswordEntry* last, PasswordEntry* from,
                    PasswordEntry* to, const PasswordKeys& keys) {
  while (from != to && from != first && (from - 1)->head == from->head) ++from;
  while (from < to) {
    PasswordEntry* runEnd = from + 1;
    while (runEnd != last && runEnd->head == from->head) ++runEnd;
    if (runEnd - from > 1) std::sort(from, runEnd, WholeKeyLess{&keys});
    from = runEnd;
  }
}

}  // namespace

void sortByWholeKey(ThreadBudget budget, RawVector<PasswordEntry>& entries,
                    const PasswordKeys& keys) {
  auto sortBucket = [&keys](PasswordEntry* first, PasswordEntry* last) {
    std::sort(first, last, HeadLess{});
    sortEqualHeads(first, last, first, last, keys);
  };
  auto sortBigBucket = [&keys, budget](PasswordEntry* first, PasswordEntry* last) {
    parallelSort(budget, first, last, HeadLess{});
    parallelRanges(budget, static_cast<std::size_t>(last - first), 4096,
                   [&](std::size_t begin, std::size_t end) {
                     sortEqualHeads(first, last, first + begin, first + end, keys);
                   });
  };
  bucketSort(budget, entries, WholeKeyLess{&keys}, TopHeadBits{}, sortBucket, sortBigBucket);
}

}  // namespace vemra32
