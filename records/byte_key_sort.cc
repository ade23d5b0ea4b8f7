#include "records/byte_key_sort.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "platform/parallel.h"
#include "platform/try_allocate.h"
#include "records/compare.h"
#include "records/in_place_distribution.h"

namespace vemra32 {
namespace {

// Runs up to this size are sorted by comparison: a radix step costs a pass
// over 257 counters.
constexpr std::size_t SmallRun = 64;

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

bool keyIsWholeLine(const SortEntry& e) { return e.keyOffset() == 0; }

// Entries with equal keys: input order. Where every key is its whole line the
// lines are the same bytes, so their order cannot be seen and is left as it
// is. Groups of a few hundred or more, such as the empty lines of a text, are
// sorted by their offsets in the text, a byte at a time from the lowest, each
// byte by a counting pass and a stable move by way of `scratch`; smaller ones
// by comparison.
void sortByPlace(SortEntry* first, SortEntry* last, std::span<SortEntry> scratch) {
  if (std::all_of(first, last, keyIsWholeLine)) return;
  if (std::is_sorted(first, last, byPlace)) return;
  auto count = static_cast<std::size_t>(last - first);
  if (count < 256 || scratch.size() < count) return std::sort(first, last, byPlace);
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

// Loads the heads of a run whose keys agree in their first 8 * depth bytes
// with the eight key bytes that follow.
void loadHeads(SortEntry* first, SortEntry* last, const char* text, std::uint32_t depth) {
  constexpr std::ptrdiff_t Ahead = 8;  // the key bytes are asked for this many entries early
  const std::size_t skip = std::size_t{8} * depth;
  for (SortEntry* e = first; e != last; ++e) {
    if (last - e > Ahead)
      __builtin_prefetch(text + e[Ahead].offset() + e[Ahead].keyOffset() + skip);
    e->head = byteHead(e->key(text).substr(skip));
  }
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
// most MaxEntries. Taken without throwing: where memory is short, the room
// is smaller and runs are grouped in place instead.
class ThreadScratch {
 public:
  static constexpr std::size_t MaxEntries = std::size_t{1} << 20;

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

// Puts the heads of a run back to the value they all had before the run
// loaded deeper ones, when it goes out of scope.
class HeadRestore {
 public:
  HeadRestore() = default;
  HeadRestore(const HeadRestore&) = delete;
  HeadRestore& operator=(const HeadRestore&) = delete;
  ~HeadRestore() {
    for (SortEntry* e = first_; e != last_; ++e) e->head = head_;
  }
  // Remembers the run and its common head, unless an enclosing run is
  // remembered already.
  void keep(SortEntry* first, SortEntry* last) {
    if (first_ != nullptr) return;
    first_ = first;
    last_ = last;
    head_ = first->head;
  }

 private:
  SortEntry* first_ = nullptr;
  SortEntry* last_ = nullptr;
  std::uint64_t head_ = 0;
};

template <bool Reverse>
class RunSorter {
 public:
  // `scratch` is room for the radix steps of runs up to its size.
  RunSorter(const char* text, std::span<SortEntry> scratch) : text_(text), scratch_(scratch) {}

  // Sorts a run at `level`. Recurses into all digits but the largest, which
  // it goes on with itself, so the recursion is at most log2(size) deep.
  void sort(SortEntry* first, SortEntry* last, Level level) const {
    HeadRestore restore;
    while (last - first > 1) {
      if (level.byte == 8) {
        if (sameKeys(first, last, text_, level.known())) return sortByPlace(first, last, scratch_);
        restore.keep(first, last);
        level = {level.depth + 1, 0};
        loadHeads(first, last, text_, level.depth);
      }
      Spread spread;
      for (const SortEntry* e = first; e != last; ++e) spread.add(*first, *e);
      level = skipShared(level, spread);
      if (level.byte == 8) continue;
      if (last - first <= static_cast<std::ptrdiff_t>(SmallRun)) {
        std::sort(first, last, RunLess<Reverse>{text_, level.known()});
        return;
      }
      Bounds bounds;
      if (static_cast<std::size_t>(last - first) <= scratch_.size()) {
        groupStably(first, last, DigitAt<Reverse>(level), bounds, scratch_.data());
      } else {
        groupInPlace(first, last, DigitAt<Reverse>(level), bounds);
      }
      std::size_t largest = largestDigit(bounds);
      for (std::size_t d = 0; d < Digits; ++d) {
        if (d != largest) sortDigit(first + bounds[d], first + bounds[d + 1], d, level);
      }
      if (largest == endedDigit())
        return sortByPlace(first + bounds[largest], first + bounds[largest + 1], scratch_);
      last = first + bounds[largest + 1];
      first += bounds[largest];
      ++level.byte;
    }
  }

  // Sorts the entries of one digit of a radix step at `level`.
  void sortDigit(SortEntry* first, SortEntry* last, std::size_t digit, Level level) const {
    if (last - first < 2) return;
    if (digit == endedDigit()) return sortByPlace(first, last, scratch_);
    sort(first, last, {level.depth, level.byte + 1});
  }

  static constexpr std::size_t endedDigit() { return Reverse ? Digits - 1 : 0; }

 private:
  const char* text_;
  std::span<SortEntry> scratch_;
};

// Sorts big runs with every step on all threads: the pass over the heads,
// the loading of deeper heads, and a radix step that keeps the order within
// a digit (counted and moved in parallel parts). A step moves a run from the
// entries to the same places in the scratch space or back, so nothing is
// copied back but the digits that end up in the scratch space. The digits
// that are not big are collected while the big ones are taken further, and
// are then sorted all at once, each on one thread, the biggest first, so that
// no thread waits for another before the end; a digit's places in the other
// array are its scratch space.
template <bool Reverse>
class ParallelRunSorter {
 public:
  // `base` and `scratch` hold `count` entries each.
  ParallelRunSorter(ThreadBudget budget, const char* text, SortEntry* base, SortEntry* scratch,
                    std::ptrdiff_t count, std::size_t big)
      : budget_(budget), text_(text), base_(base), scratch_(scratch), count_(count), big_(big) {}

  // Sorts a run of at least `big` entries.
  void sort(SortEntry* first, SortEntry* last) {
    descend(first, last, {0, 0}, false);
    std::sort(pending_.begin(), pending_.end(),
              [](const Pending& a, const Pending& b) { return a.size() > b.size(); });
    parallelTasks(budget_, pending_.size(), [&](std::size_t task) {
      const Pending& run = pending_[task];
      // No other digit has the run's places in the other array.
      SortEntry* first = run.first;
      SortEntry* room = counterpart(run.first, run.inScratch);
      if (run.inScratch) {
        std::memcpy(room, first, run.size() * sizeof(SortEntry));
        std::swap(first, room);
      }
      RunSorter<Reverse> serial(text_, {room, run.size()});
      serial.sortDigit(first, first + run.size(), run.digit, run.level);
    });
    // Inner runs first: an enclosing run puts back the heads they all had.
    for (auto restore = restores_.rbegin(); restore != restores_.rend(); ++restore) {
      std::uint64_t head = restore->head;
      inParallel(restore->first, restore->last, [head](SortEntry* from, SortEntry* to) {
        for (SortEntry* e = from; e != to; ++e) e->head = head;
      });
    }
  }

 private:
  // A digit of a radix step, left to be sorted on one thread.
  struct Pending {
    SortEntry* first;
    SortEntry* last;
    std::size_t digit;
    Level level;
    bool inScratch;
    std::size_t size() const { return static_cast<std::size_t>(last - first); }
  };
  // A run whose heads were all `head` before deeper ones were loaded.
  struct Restore {
    SortEntry* first;
    SortEntry* last;
    std::uint64_t head;
  };

  // The same place in the other of the entries and the scratch space.
  SortEntry* counterpart(SortEntry* entry, bool inScratch) const {
    return inScratch ? base_ + (entry - scratch_) : scratch_ + (entry - base_);
  }

  // Takes a big run, in the scratch space or not, through radix steps, going
  // on with its largest digit itself while that is big, so the recursion
  // stays shallow.
  void descend(SortEntry* first, SortEntry* last, Level level, bool inScratch) {
    bool reloaded = false;
    while (true) {
      if (level.byte == 8) {
        SortEntry* placeFirst = inScratch ? counterpart(first, true) : first;
        if (!reloaded) restores_.push_back({placeFirst, placeFirst + (last - first), first->head});
        reloaded = true;
        level = {level.depth + 1, 0};
        inParallel(first, last, [&](SortEntry* from, SortEntry* to) {
          loadHeads(from, to, text_, level.depth);
        });
      }
      level = skipShared(level, spreadOf(first, last));
      if (level.byte == 8) continue;
      SortEntry* into = counterpart(first, inScratch);
      Bounds bounds = group(first, last, into, DigitAt<Reverse>(level));
      inScratch = !inScratch;
      auto size = [&](std::size_t d) { return bounds[d + 1] - bounds[d]; };
      std::size_t largest = largestDigit(bounds);
      bool goOn = size(largest) >= big_ && largest != RunSorter<Reverse>::endedDigit();
      for (std::size_t d = 0; d < Digits; ++d) {
        if ((goOn && d == largest) || size(d) == 0) continue;
        SortEntry* digitFirst = into + bounds[d];
        if (size(d) >= big_ && d != RunSorter<Reverse>::endedDigit()) {
          descend(digitFirst, into + bounds[d + 1], {level.depth, level.byte + 1}, inScratch);
        } else if (size(d) > 1) {
          pending_.push_back({digitFirst, into + bounds[d + 1], d, level, inScratch});
        } else if (inScratch) {
          *counterpart(digitFirst, true) = *digitFirst;
        }
      }
      if (!goOn) return;
      first = into + bounds[largest];
      last = into + bounds[largest + 1];
      ++level.byte;
    }
  }

  template <class Body>
  void inParallel(SortEntry* first, SortEntry* last, Body body) const {
    parallelRanges(budget_, static_cast<std::size_t>(last - first), 4096,
                   [&](std::size_t begin, std::size_t end) { body(first + begin, first + end); });
  }

  Spread spreadOf(const SortEntry* first, const SortEntry* last) const {
    std::size_t parts = budget_.threads();
    std::vector<Spread> spreads(parts);
    EvenSplit split{static_cast<std::size_t>(last - first), parts};
    parallelTasks(budget_, parts, [&](std::size_t part) {
      Spread spread;
      for (const SortEntry* e = first + split.begin(part); e != first + split.end(part); ++e) {
        spread.add(*first, *e);
      }
      spreads[part] = spread;
    });
    Spread all;
    for (const Spread& spread : spreads) all.add(spread);
    return all;
  }

  // A radix step that keeps the order within each digit, from [first, last)
  // to `into`.
  template <class DigitOf>
  Bounds group(const SortEntry* first, const SortEntry* last, SortEntry* into,
               DigitOf digitOf) const {
    std::size_t parts = budget_.threads();
    EvenSplit split{static_cast<std::size_t>(last - first), parts};
    std::vector<DigitCounts> next(parts);
    parallelTasks(budget_, parts, [&](std::size_t part) {
      DigitCounts counts{};
      countDigits(first + split.begin(part), first + split.end(part), digitOf, counts);
      next[part] = counts;
    });
    Bounds bounds;
    std::size_t total = 0;
    for (std::size_t d = 0; d < Digits; ++d) {
      bounds[d] = total;
      for (std::size_t part = 0; part < parts; ++part) {
        std::size_t size = next[part][d];
        next[part][d] = total;
        total += size;
      }
    }
    bounds[Digits] = total;
    parallelTasks(budget_, parts, [&](std::size_t part) {
      DigitCounts slots = next[part];
      moveByDigit(first + split.begin(part), first + split.end(part), digitOf, slots, into);
    });
    return bounds;
  }

  ThreadBudget budget_;
  const char* text_;
  SortEntry* base_;
  SortEntry* scratch_;
  std::ptrdiff_t count_;
  std::size_t big_;
  std::vector<Pending> pending_;
  std::vector<Restore> restores_;
};

template <bool Reverse>
void sortSerially(SortEntry* first, SortEntry* last, const char* text) {
  auto count = static_cast<std::size_t>(last - first);
  RunSorter<Reverse>(text, ThreadScratch::take(count)).sort(first, last, {0, 0});
}

}  // namespace

void sortByteKeys(SortEntry* first, SortEntry* last, const char* text, bool reverse) {
  if (reverse) return sortSerially<true>(first, last, text);
  sortSerially<false>(first, last, text);
}

void sortByteKeysInParallel(ThreadBudget budget, SortEntry* first, SortEntry* last,
                            const char* text, bool reverse, SortEntry* scratch) {
  auto count = static_cast<std::size_t>(last - first);
  std::size_t big = std::max(ParallelThreshold, count / (4 * budget.threads()));
  if (budget.threads() == 1 || count < big || scratch == nullptr) {
    return sortByteKeys(first, last, text, reverse);
  }
  if (reverse) {
    return ParallelRunSorter<true>(budget, text, first, scratch, last - first, big)
        .sort(first, last);
  }
  ParallelRunSorter<false>(budget, text, first, scratch, last - first, big).sort(first, last);
}

}  // namespace vemra32
