#include "records/password/password_sort.h"

#include <algorithm>

#include "platform/parallel.h"
#include "records/sort/bucket_sort.h"
#include "records/sort/parallel_sort.h"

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

// Sorts by whole key every run of equal heads in [first, last), which is in
// head order.
void sortEqualHeads(PasswordEntry* first, PasswordEntry* last, const PasswordKeys& keys) {
  while (first != last) {
    PasswordEntry* runEnd = first + 1;
    while (runEnd != last && runEnd->head == first->head) ++runEnd;
    if (runEnd - first > 1) std::sort(first, runEnd, WholeKeyLess{&keys});
    first = runEnd;
  }
}

}  // namespace

void sortByWholeKey(ThreadBudget budget, RawVector<PasswordEntry>& entries,
                    const PasswordKeys& keys) {
  auto sortBucket = [&keys](PasswordEntry* first, PasswordEntry* last) {
    std::sort(first, last, HeadLess{});
    sortEqualHeads(first, last, keys);
  };
  auto sortBigBucket = [&keys, budget](PasswordEntry* first, PasswordEntry* last) {
    parallelSort(budget, first, last, WholeKeyLess{&keys});
  };
  bucketSort(budget, entries, WholeKeyLess{&keys}, TopHeadBits{}, sortBucket, sortBigBucket);
}

}  // namespace vemra32
