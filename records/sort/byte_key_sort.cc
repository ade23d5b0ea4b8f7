#include "records/sort/byte_key_sort.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#if defined(VEMRA32_HAVE_PDQSORT)
#include <pdqsort.h>
#endif

#include "common/tuning.h"
#include "platform/parallel.h"
#include "platform/task_queue.h"
#include "platform/try_allocate.h"
#include "records/compare.h"
#include "records/sort/in_place_distribution.h"

namespace vemra32 {
namespace {

// A radix step sorts by one key byte into 257 digits: one for the keys that
// end before that byte, one for each byte value.
constexpr std::size_t Digits = 257;
using Bounds = std::array<std::size_t, Digits + 1>;

// Where a run stands in its keys: all keys agree in their first `prefix()`
// bytes and are at least that long, and the heads hold the key bytes from
// 8 * depth on; `byte` (0 to 8) is the first head byte not yet known to agree.
struct Level {
  std::uint32_t depth;
  std::uint32_t byte;
  std::uint32_t prefix() const { return 8 * depth + byte; }
  std::uint32_t known() const { return 8 * (depth + 1); }
};

// The digit of an entry at `level`: keys that end there first (last when
// reversed), then the byte values in order.
template <bool Reverse>
struct DigitAt {
  std::uint32_t prefix;
  unsigned shift;
  explicit DigitAt(Level level) : prefix(level.prefix()), shift(56 - 8 * level.byte) {}
  unsigned operator()(const SortEntry& entry) const {
    if (entry.keyLength() == prefix) return Reverse ? Digits - 1 : 0;
    auto value = static_cast<unsigned>(entry.head >> shift) & 0xff;
    return Reverse ? 255 - value : value + 1;
  }
};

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

bool byPlace(const SortEntry& a, const SortEntry& b) { return a.place < b.place; }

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

bool keyIsWholeLine(const SortEntry& e) { return e.keyOffset() == 0; }

// Entries with equal keys: input order. Where every key is its whole line the
// lines are the same bytes, so their order cannot be seen and is left as it
// is; every entry then names the first one's line, so that writing them out
// reads one place of the text instead of many. Groups of a few hundred or
// more, such as the empty lines of a text, are sorted by their offsets in
// the text, a byte at a time from the lowest, each byte by a counting pass
// and a stable move by way of `scratch`; smaller ones by comparison.
void sortByPlace(SortEntry* first, SortEntry* last, std::span<SortEntry> scratch) {
  if (std::all_of(first, last, keyIsWholeLine)) {
    std::for_each(first + 1, last, [first](SortEntry& e) { e.place = first->place; });
    return;
  }
  if (std::is_sorted(first, last, byPlace)) return;
  auto count = static_cast<std::size_t>(last - first);
  if (count < SmallPlaceGroup || scratch.size() < count) return std::sort(first, last, byPlace);
  auto [lowest, highest] = std::minmax_element(
      first, last, [](const SortEntry& a, const SortEntry& b) { return a.offset() < b.offset(); });
  const std::uint64_t low = lowest->offset();
  const std::uint64_t range = highest->offset() - low;
  SortEntry* from = first;
  SortEntry* into = scratch.data();
  for (unsigned shift = 0; shift == 0 || range >> shift != 0; shift += 8) {
    auto byteOf = [&](const SortEntry& e) { return ((e.offset() - low) >> shift) & 0xff; };
    std::array<std::size_t, 256> next{};
    for (const SortEntry* e = from; e != from + count; ++e) ++next[byteOf(*e)];
    std::size_t total = 0;
    for (std::size_t& slot : next) total += std::exchange(slot, total);
    for (const SortEntry* e = from; e != from + count; ++e) into[next[byteOf(*e)]++] = *e;
    std::swap(from, into);
  }
  if (from != first) std::memcpy(first, from, count * sizeof(SortEntry));
}

// True when all keys of the run are equal; they agree in their first `known`
// bytes.
bool sameKeys(const SortEntry* first, const SortEntry* last, const char* text,
              std::uint32_t known) {
  std::uint32_t length = first->keyLength();
  if (std::any_of(first + 1, last, [&](const SortEntry& e) { return e.keyLength() != length; }))
    return false;
  if (length <= known) return true;
  const char* key = text + first->offset() + first->keyOffset() + known;
  return std::all_of(first + 1, last, [&](const SortEntry& e) {
    return std::memcmp(text + e.offset() + e.keyOffset() + known, key, length - known) == 0;
  });
}

// What one pass over a run finds: the head bits in which some entry differs
// from the first, and the shortest key.
struct Spread {
  std::uint64_t differing = 0;
  std::uint32_t shortest = UINT32_MAX;
  void add(const SortEntry& first, const SortEntry& e) {
    differing |= e.head ^ first.head;
    shortest = std::min(shortest, e.keyLength());
  }
  void add(const Spread& other) {
    differing |= other.differing;
    shortest = std::min(shortest, other.shortest);
  }
};

// The head of the bytes of `key` from `skip` on, where 8 <= skip <=
// key.size(): the eight bytes that end a key shorter than skip + 8 lie
// inside it, so every head is one load.
std::uint64_t headAfter(std::string_view key, std::size_t skip) {
  const std::size_t left = key.size() - skip;
  if (left >= 8) return byteHead(key.substr(skip, 8));
  if (left == 0) return 0;
  return byteHead(key.substr(key.size() - 8)) << (64 - 8 * left);
}

// Loads the heads of a run whose keys agree in their first 8 * depth bytes
// (depth >= 1) with the eight key bytes that follow.
void loadHeads(SortEntry* first, SortEntry* last, const char* text, std::uint32_t depth) {
  constexpr auto Ahead = static_cast<std::ptrdiff_t>(HeadPrefetchDistance);
  const std::size_t skip = std::size_t{8} * depth;
  for (SortEntry* e = first; e != last; ++e) {
    if (last - e > Ahead)
      __builtin_prefetch(text + e[Ahead].offset() + e[Ahead].keyOffset() + skip);
    e->head = headAfter(e->key(text), skip);
  }
}

// Asks for the key bytes after the first `known` of every entry of a tie
// before it is settled: settling reads them, and their lines lie all over
// the text, so the misses overlap instead of coming one by one.
void askForTails(const SortEntry* first, const SortEntry* last, const char* text,
                 std::uint32_t known) {
  for (const SortEntry* e = first; e != last; ++e) {
    __builtin_prefetch(text + e->offset() + e->keyOffset() + std::min(known, e->keyLength()));
  }
}

// The spread of a run, from one pass over it.
Spread spreadOf(const SortEntry* first, const SortEntry* last) {
  Spread spread;
  for (const SortEntry* e = first; e != last; ++e) spread.add(*first, *e);
  return spread;
}

// Moves `level` past the head bytes in which all keys of the run agree and
// that no key ends in.
Level skipShared(Level level, const Spread& spread) {
  std::uint32_t agreeing = spread.differing == 0
                               ? 8
                               : static_cast<std::uint32_t>(std::countl_zero(spread.differing)) / 8;
  std::uint32_t room = spread.shortest - level.prefix();
  level.byte = std::max(level.byte, std::min(agreeing, level.byte + std::min(room, 8u)));
  return level;
}

using DigitCounts = std::array<std::size_t, Digits>;

// Turns the number of entries of every digit, in `next`, into where each
// digit begins, in both `next` and `bounds`; bounds[Digits] is the total.
void placeDigits(DigitCounts& next, Bounds& bounds) {
  std::size_t total = 0;
  for (std::size_t d = 0; d < Digits; ++d) {
    bounds[d] = total;
    total += next[d];
    next[d] = bounds[d];
  }
  bounds[Digits] = total;
}

// Groups the run by digit in place (not keeping the order within a digit);
// bounds[d] is where digit d begins.
template <class DigitOf>
void groupInPlace(SortEntry* first, SortEntry* last, DigitOf digitOf, Bounds& bounds) {
  flagSort<Digits>(first, static_cast<std::size_t>(last - first), digitOf, bounds.data());
}

// Skewed runs, where most entries share one digit, are the common case: four
// neighbours of one digit are counted, and moved, with one update of its
// counter.
template <class DigitOf>
void countDigits(const SortEntry* first, const SortEntry* last, DigitOf digitOf,
                 DigitCounts& counts) {
  const SortEntry* e = first;
  for (; last - e >= 4; e += 4) {
    unsigned d = digitOf(e[0]);
    if (d == digitOf(e[1]) && d == digitOf(e[2]) && d == digitOf(e[3])) {
      counts[d] += 4;
    } else {
      ++counts[d];
      ++counts[digitOf(e[1])];
      ++counts[digitOf(e[2])];
      ++counts[digitOf(e[3])];
    }
  }
  for (; e != last; ++e) ++counts[digitOf(*e)];
}

// Copies every entry to into[next[its digit]++], in order.
template <class DigitOf>
void moveByDigit(const SortEntry* first, const SortEntry* last, DigitOf digitOf, DigitCounts& next,
                 SortEntry* into) {
  const SortEntry* e = first;
  for (; last - e >= 4; e += 4) {
    unsigned d = digitOf(e[0]);
    if (d == digitOf(e[1]) && d == digitOf(e[2]) && d == digitOf(e[3])) {
      std::memcpy(into + next[d], e, 4 * sizeof(SortEntry));
      next[d] += 4;
    } else {
      into[next[d]++] = e[0];
      into[next[digitOf(e[1])]++] = e[1];
      into[next[digitOf(e[2])]++] = e[2];
      into[next[digitOf(e[3])]++] = e[3];
    }
  }
  for (; e != last; ++e) into[next[digitOf(*e)]++] = *e;
}

// Groups the run by digit by way of `scratch` (room for the run), keeping the
// order within each digit; bounds[d] is where digit d begins.
template <class DigitOf>
void groupStably(SortEntry* first, SortEntry* last, DigitOf digitOf, Bounds& bounds,
                 SortEntry* scratch) {
  DigitCounts next{};
  countDigits(first, last, digitOf, next);
  placeDigits(next, bounds);
  moveByDigit(first, last, digitOf, next, scratch);
  std::memcpy(first, scratch, bounds[Digits] * sizeof(SortEntry));
}

// Room for the radix steps of the calling thread, kept for its next runs, at
// most MaxEntries (256 KiB): little enough to stay in the core's own cache
// from run to run, and to cost little fresh memory, whose first touch is
// dear, on each of many threads; bigger runs are grouped in place, which
// costs more per entry, but they are few. Taken without throwing: where
// memory is short, the room is smaller and runs are grouped in place instead.
class ThreadScratch {
 public:
  static constexpr std::size_t MaxEntries = ThreadScratchEntries;

  // Room for min(wanted, MaxEntries) entries, or less.
  static std::span<SortEntry> take(std::size_t wanted) {
    wanted = std::min(wanted, MaxEntries);
    thread_local ThreadScratch scratch;
    if (scratch.size_ < wanted) {
      scratch.entries_.reset();  // the old room is given back before the new is asked for
      scratch.entries_ = tryAllocate<SortEntry>(wanted);
      scratch.size_ = scratch.entries_ ? wanted : 0;
    }
    return {scratch.entries_.get(), scratch.size_};
  }

 private:
  TriedArray<SortEntry> entries_;
  std::size_t size_ = 0;
};

// The digit with the most entries.
std::size_t largestDigit(const Bounds& bounds) {
  std::size_t largest = 0;
  for (std::size_t d = 1; d < Digits; ++d) {
    if (bounds[d + 1] - bounds[d] > bounds[largest + 1] - bounds[largest]) largest = d;
  }
  return largest;
}

// The head that the entries of a run had before deeper heads were loaded
// into them, which they get back when the run is sorted; none while the run
// has loaded none.
struct HeadBack {
  std::uint64_t head = 0;
  bool due = false;
  void apply(SortEntry* first, SortEntry* last) const {
    if (!due) return;
    for (SortEntry* e = first; e != last; ++e) e->head = head;
  }
};

// Gives the run that a sort still holds its heads back when the sort
// returns. The sort narrows [first, last) to the part it goes on with; the
// parts it hands on give their heads back themselves.
class HeadRestore {
 public:
  HeadRestore(SortEntry*& first, SortEntry*& last, HeadBack back)
      : first_(first), last_(last), back_(back) {}
  HeadRestore(const HeadRestore&) = delete;
  HeadRestore& operator=(const HeadRestore&) = delete;
  ~HeadRestore() { back_.apply(first_, last_); }

  // Remembers the common head of the run, unless an enclosing run's is
  // remembered already.
  void keep() {
    if (!back_.due) back_ = {first_->head, true};
  }
  HeadBack back() const { return back_; }

 private:
  SortEntry*& first_;
  SortEntry*& last_;
  HeadBack back_;
};

// A run left for a thread of its own: a digit of a radix step at `level`;
// or, where `buckets` is not null, the buckets [bucket, bucketEnd) whose
// entries begin at `first`. A digit whose `home` is not null is in the
// wrong array: it is moved home first, and its old place is its scratch
// space. A digit may have `scratch` of its own, room for its size.
struct RunTask {
  SortEntry* first;
  SortEntry* last;
  std::size_t digit;
  Level level;
  HeadBack back;
  SortEntry* home = nullptr;
  SortEntry* scratch = nullptr;
  const std::size_t* buckets = nullptr;
  std::size_t bucket = 0;
  std::size_t bucketEnd = 0;
  std::size_t size() const { return static_cast<std::size_t>(last - first); }
};

using RunQueue = TaskQueue<RunTask>;

template <bool Reverse>
class RunSorter {
 public:
  // `scratch` is room for the radix steps of runs up to its size. Digits of
  // at least `handOn` entries go to `queue` (where not null) for any thread
  // to sort.
  RunSorter(const char* text, std::span<SortEntry> scratch, RunQueue* queue = nullptr,
            std::size_t handOn = SIZE_MAX)
      : text_(text), scratch_(scratch), queue_(queue), handOn_(handOn) {}

  // Sorts a run at `level`, and gives it `back` its heads. Recurses into all
  // digits but the largest, which it goes on with itself, so the recursion
  // is at most log2(size) deep.
  void sort(SortEntry* first, SortEntry* last, Level level, HeadBack back = {}) const {
    HeadRestore restore(first, last, back);
    while (last - first > 1) {
      if (level.byte == 8) {
        if (sameKeys(first, last, text_, level.known())) return sortByPlace(first, last, scratch_);
        restore.keep();
        level = {level.depth + 1, 0};
        loadHeads(first, last, text_, level.depth);
      }
      level = skipShared(level, spreadOf(first, last));
      if (level.byte == 8) continue;
      if (last - first <= static_cast<std::ptrdiff_t>(SmallRun)) {
        return sortSmall(first, last, level.known());
      }
      Bounds bounds;
      if (static_cast<std::size_t>(last - first) <= scratch_.size()) {
        groupStably(first, last, DigitAt<Reverse>(level), bounds, scratch_.data());
      } else {
        groupInPlace(first, last, DigitAt<Reverse>(level), bounds);
      }
      std::size_t largest = largestDigit(bounds);
      for (std::size_t d = 0; d < Digits; ++d) {
        if (d == largest || bounds[d] == bounds[d + 1]) continue;
        RunTask digit{first + bounds[d], first + bounds[d + 1], d, level, restore.back()};
        if (queue_ != nullptr && digit.size() >= handOn_) {
          queue_->add(digit);
        } else {
          sortDigit(digit);
        }
      }
      last = first + bounds[largest + 1];
      first += bounds[largest];
      if (largest == endedDigit()) return sortByPlace(first, last, scratch_);
      ++level.byte;
    }
  }

  // Sorts the entries of one digit of a radix step, and gives them their
  // heads back.
  void sortDigit(const RunTask& digit) const {
    if (digit.size() >= 2 && digit.digit != endedDigit()) {
      return sort(digit.first, digit.last, {digit.level.depth, digit.level.byte + 1}, digit.back);
    }
    if (digit.size() >= 2) sortByPlace(digit.first, digit.last, scratch_);
    digit.back.apply(digit.first, digit.last);
  }

  static constexpr std::size_t endedDigit() { return Reverse ? Digits - 1 : 0; }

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

  // Sorts a small run whose heads hold its keys' bytes up to `known`: by the
  // heads, then every group of equal heads by the bytes after them, eight at
  // a time. Leaves every entry its head.
  void sortSmall(SortEntry* first, SortEntry* last, std::uint32_t known) const {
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
  RunQueue* queue_;
  std::size_t handOn_;
};

// Sorts a digit handed on by a task (see RunTask), moving it home first.
template <bool Reverse>
void sortHandedOn(RunTask digit, const char* text, RunQueue* queue, std::size_t handOn) {
  if (digit.home != nullptr) {
    const std::size_t size = digit.size();
    std::memcpy(digit.home, digit.first, size * sizeof(SortEntry));
    digit.scratch = std::exchange(digit.first, digit.home);
    digit.last = digit.first + size;
  }
  std::span<SortEntry> scratch = digit.scratch != nullptr
                                     ? std::span<SortEntry>(digit.scratch, digit.size())
                                     : ThreadScratch::take(digit.size());
  RunSorter<Reverse>(text, scratch, queue, handOn).sortDigit(digit);
}

// Takes a big run through radix steps whose passes are loops shared with
// the threads that are idle: the pass over the heads, the loading of deeper
// heads, and a radix step that keeps the order within a digit (counted and
// moved in parts). A step moves a run from the entries to the same places in
// `room` or back. Digits that are big are taken further the same way; the
// others go to the queue, each with its places in the other array for
// scratch space.
template <bool Reverse>
class SharedRunSorter {
 public:
  // `room` holds as many entries as the run, from `base` on, that it sorts.
  SharedRunSorter(RunQueue& queue, const char* text, SortEntry* base, SortEntry* room,
                  std::size_t big, std::size_t parts)
      : queue_(queue), text_(text), base_(base), room_(room), big_(big), parts_(parts) {}

  void sort(SortEntry* first, SortEntry* last) { descend(first, last, {0, 0}, false, {}); }

 private:
  SortEntry* counterpart(SortEntry* entry, bool inRoom) const {
    return inRoom ? base_ + (entry - room_) : room_ + (entry - base_);
  }

  // Takes a big run, in the room or not, through radix steps, going on with
  // its largest digit itself while that is big, so the recursion stays
  // shallow; `back` as for RunSorter::sort.
  void descend(SortEntry* first, SortEntry* last, Level level, bool inRoom, HeadBack back) {
    while (true) {
      if (level.byte == 8) {
        if (!back.due) back = {first->head, true};
        level = {level.depth + 1, 0};
        inParts(first, last,
                [&](SortEntry* from, SortEntry* to) { loadHeads(from, to, text_, level.depth); });
      }
      level = skipShared(level, spreadOf(first, last));
      if (level.byte == 8) continue;
      SortEntry* into = counterpart(first, inRoom);
      Bounds bounds = group(first, last, into, DigitAt<Reverse>(level));
      inRoom = !inRoom;
      auto size = [&](std::size_t d) { return bounds[d + 1] - bounds[d]; };
      const std::size_t ended = RunSorter<Reverse>::endedDigit();
      std::size_t largest = largestDigit(bounds);
      bool goOn = size(largest) >= big_ && largest != ended;
      for (std::size_t d = 0; d < Digits; ++d) {
        if ((goOn && d == largest) || size(d) == 0) continue;
        SortEntry* digitFirst = into + bounds[d];
        SortEntry* digitLast = into + bounds[d + 1];
        if (size(d) >= big_ && d != ended) {
          descend(digitFirst, digitLast, {level.depth, level.byte + 1}, inRoom, back);
        } else {
          handOn({digitFirst, digitLast, d, level, back}, inRoom);
        }
      }
      if (!goOn) return;
      first = into + bounds[largest];
      last = into + bounds[largest + 1];
      ++level.byte;
    }
  }

  // Gives a digit that is not big, in the room or not, to the queue.
  void handOn(RunTask digit, bool inRoom) {
    SortEntry* other = counterpart(digit.first, inRoom);
    if (digit.size() == 1) {  // settled: only taken home and given its head back
      SortEntry* home = inRoom ? other : digit.first;
      *home = *digit.first;
      return digit.back.apply(home, home + 1);
    }
    (inRoom ? digit.home : digit.scratch) = other;
    if (digit.size() <= SmallRun) return sortHandedOn<Reverse>(digit, text_, nullptr, SIZE_MAX);
    queue_.add(digit);
  }

  template <class Body>
  void inParts(SortEntry* first, SortEntry* last, Body body) {
    EvenSplit split{static_cast<std::size_t>(last - first), parts_};
    queue_.shareLoop(parts_, [&](std::size_t part) {
      body(first + split.begin(part), first + split.end(part));
    });
  }

  Spread spreadOf(SortEntry* first, SortEntry* last) {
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

 public:
  // The most parts a shared pass is cut into.
  static constexpr std::size_t MaxParts = MaxSharedParts;

 private:
  RunQueue& queue_;
  const char* text_;
  SortEntry* base_;
  SortEntry* room_;
  std::size_t big_;
  std::size_t parts_;
};

// Sorts the buckets of `entries`, bucket b being [starts[b], starts[b + 1]),
// as tasks on the threads of `budget`: each bucket big enough a task, the
// others in ranges; a task that groups a run by a digit hands on the digits
// big enough to be worth another thread. No step waits for all threads, so
// a thread is idle only when no work is left that is not being done.
template <bool Reverse>
void sortAsTasks(ThreadBudget budget, SortEntry* entries, std::span<const std::size_t> starts,
                 const char* text) {
  const std::size_t buckets = starts.size() - 1;
  const std::size_t count = starts[buckets];
  const std::size_t threads = budget.threads();
  const bool oneThread = threads == 1;
  const std::size_t handOn = handOnEntries(count, threads);
  const std::size_t big = bigBucketEntries(count, threads);
  const std::size_t range = rangeSize(buckets, threads, BucketRangeLeast);
  auto size = [&](std::size_t b) { return starts[b + 1] - starts[b]; };
  // Big buckets have their radix steps shared, by way of room beside them;
  // without it they are sorted as the others.
  std::size_t bigEntries = 0;
  for (std::size_t b = 0; b < buckets; ++b) {
    if (size(b) >= big) bigEntries += size(b);
  }
  TriedArray<SortEntry> room;
  if (!oneThread && bigEntries != 0) room = tryAllocate<SortEntry>(bigEntries);
  std::vector<SortEntry*> roomOf(room ? buckets : 0, nullptr);
  for (std::size_t b = 0, used = 0; b < roomOf.size(); ++b) {
    if (size(b) >= big) roomOf[b] = room.get() + std::exchange(used, used + size(b));
  }
  auto bucketTask = [&](std::size_t begin, std::size_t end) {
    return RunTask{entries + starts[begin],
                   entries + starts[end],
                   Digits,
                   {0, 0},
                   {},
                   nullptr,
                   nullptr,
                   starts.data(),
                   begin,
                   end};
  };
  // Tasks never wait more than this many at once: a digit handed on holds
  // more than SmallRun entries, and a bucket of its own breaks at most one
  // range of buckets in two.
  RunQueue queue(count / (SmallRun + 1) + 2 * (count / OwnTask) + buckets / range + 2);
  std::size_t rangeBegin = 0;
  for (std::size_t b = 0; b < buckets; ++b) {
    if (size(b) < OwnTask && b + 1 - rangeBegin < range) continue;
    if (size(b) >= OwnTask) {
      if (rangeBegin != b) queue.add(bucketTask(rangeBegin, b));
      queue.add(bucketTask(b, b + 1));
    } else {
      queue.add(bucketTask(rangeBegin, b + 1));
    }
    rangeBegin = b + 1;
  }
  if (rangeBegin != buckets) queue.add(bucketTask(rangeBegin, buckets));
  const std::size_t parts = std::min(threads, SharedRunSorter<Reverse>::MaxParts);
  queue.run(budget, [&](const RunTask& task) {
    if (task.buckets == nullptr) return sortHandedOn<Reverse>(task, text, &queue, handOn);
    // A bucket of equal keys, such as the empty lines of a text, is settled
    // at once.
    if (task.bucketEnd == task.bucket + 1 && task.size() >= 2 &&
        sameKeys(task.first, task.last, text, 0)) {
      return sortByPlace(task.first, task.last, ThreadScratch::take(task.size()));
    }
    if (task.bucketEnd == task.bucket + 1 && !roomOf.empty() && roomOf[task.bucket] != nullptr) {
      return SharedRunSorter<Reverse>(queue, text, task.first, roomOf[task.bucket], big, parts)
          .sort(task.first, task.last);
    }
    RunSorter<Reverse> sorter(text, ThreadScratch::take(task.size()), &queue, handOn);
    for (std::size_t b = task.bucket; b < task.bucketEnd; ++b) {
      if (size(b) >= 2) sorter.sort(entries + starts[b], entries + starts[b + 1], {0, 0});
    }
  });
}

}  // namespace

void sortByteKeyBuckets(ThreadBudget budget, SortEntry* entries,
                        std::span<const std::size_t> starts, const char* text, bool reverse) {
  if (reverse) return sortAsTasks<true>(budget, entries, starts, text);
  sortAsTasks<false>(budget, entries, starts, text);
}

}  // namespace vemra32
