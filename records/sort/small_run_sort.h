// SmallRunSorter sorts the small runs of the byte-key sort (SmallRun entries
// at most) by comparison: by their heads, then every group of equal heads (a
// tie) by the key bytes after them, eight at a time. The entries, the text
// and the scratch belong to the caller; the sorter holds only views of them.
#ifndef VEMRA32_RECORDS_SORT_SMALL_RUN_SORT_H_
#define VEMRA32_RECORDS_SORT_SMALL_RUN_SORT_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#if defined(VEMRA32_HAVE_PDQSORT)
#include <pdqsort.h>
#endif

#include "common/tuning.h"
#include "records/compare.h"
#include "records/sort/equal_keys.h"
#include "records/sort/run_heads.h"
#include "records/sort_entry.h"

namespace vemra32::byte_key {

// Key order of entries at one level, the heads first, equal keys by input
// position.
template <bool Reverse>
struct RunLess {
  const char* text;
  std::uint32_t known;
  bool operator()(const SortEntry& a, const SortEntry& b) const {
    if (a.head != b.head) return (a.head < b.head) != Reverse;
    int order = compareBytesAfter(a.key(text), b.key(text), known);
    if (order != 0) return (order < 0) != Reverse;
    return a.place < b.place;
  }
};

// Sorts by a comparison that reads the text: a heap sort, which keeps within
// [first, last) whatever the comparisons answer, so that a text that changes
// while it is sorted (a view of a file someone else rewrites) can cost the
// order, never memory. The comparisons on cached heads and places need no
// such care: their answers cannot change.
template <class Less>
void sortWithinBounds(SortEntry* first, SortEntry* last, Less less) {
  std::make_heap(first, last, less);
  std::sort_heap(first, last, less);
}

template <bool Reverse>
class SmallRunSorter {
 public:
  // `scratch` is room for putting equal keys in input order (sortByPlace).
  SmallRunSorter(const char* text, std::span<SortEntry> scratch) : text_(text), scratch_(scratch) {}

  // Sorts a small run whose heads hold its keys' bytes up to `known`.
  // Leaves every entry its head. REQUIRES: last - first <= SmallRun.
  void sort(SortEntry* first, SortEntry* last, std::uint32_t known) const {
    sortByHeads(first, last);
    Ties ties;
    std::size_t pending = addTies(first, last, known, ties, 0);
    if (pending == 0) return;
    std::array<std::uint64_t, SmallRun> heads;
    const auto count = static_cast<std::size_t>(last - first);
    for (std::size_t i = 0; i < count; ++i) heads[i] = first[i].head;
    while (pending != 0) pending = settle(ties[pending - 1], ties, pending - 1);
    for (std::size_t i = 0; i < count; ++i) first[i].head = heads[i];
  }

 private:
  // Entries with equal heads that hold their keys' bytes up to `known`.
  struct Tie {
    SortEntry* first;
    SortEntry* last;
    std::uint32_t known;
  };
  // Ties of a small run waiting to be settled: disjoint, of two entries or
  // more each.
  using Ties = std::array<Tie, SmallRun / 2>;

  // In any order among equal heads: their ties are settled afterwards.
  static void sortByHeads(SortEntry* first, SortEntry* last) {
    auto less = [](const SortEntry& a, const SortEntry& b) {
      return Reverse ? a.head > b.head : a.head < b.head;
    };
#if defined(VEMRA32_HAVE_PDQSORT)
    pdqsort_branchless(first, last, less);
#else
    std::sort(first, last, less);
#endif
  }

  // Adds the groups of equal heads of a run sorted by its heads to
  // ties[pending...], asking for their tails; returns the new count.
  std::size_t addTies(SortEntry* first, SortEntry* last, std::uint32_t known, Ties& ties,
                      std::size_t pending) const {
    for (SortEntry* group = first; group != last;) {
      SortEntry* end = group + 1;
      while (end != last && end->head == group->head) ++end;
      if (end - group >= 2) {
        askForTails(group, end, text_, known);
        ties[pending++] = {group, end, known};
      }
      group = end;
    }
    return pending;
  }

  // Settles a tie, eight key bytes deeper at a time: equal keys by place,
  // keys that end inside the heads by comparison, heads that come apart by
  // sorting them and adding their ties to ties[pending...]. Returns the new
  // count of ties.
  std::size_t settle(Tie tie, Ties& ties, std::size_t pending) const {
    SortEntry* const first = tie.first;
    SortEntry* const last = tie.last;
    std::uint32_t known = tie.known;
    for (;;) {
      if (std::any_of(first, last, [&](const SortEntry& e) { return e.keyLength() < known; })) {
        sortWithinBounds(first, last, RunLess<Reverse>{text_, known});
        return pending;
      }
      if (sameKeys(first, last, text_, known)) {
        sortByPlace(first, last, scratch_);
        return pending;
      }
      loadHeads(first, last, text_, known / 8);
      known += 8;
      if (std::any_of(first + 1, last, [&](const SortEntry& e) { return e.head != first->head; })) {
        sortByHeads(first, last);
        return addTies(first, last, known, ties, pending);
      }
    }
  }

  const char* text_;
  std::span<SortEntry> scratch_;
};

}  // namespace vemra32::byte_key

#endif  // VEMRA32_RECORDS_SORT_SMALL_RUN_SORT_H_
