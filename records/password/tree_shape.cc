#include "records/password/tree_shape.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "common/tuning.h"
#include "platform/parallel.h"
#include "records/password/earliest_tree_record.h"
#include "records/sort/distinct_key_sort.h"
#include "records/sort/stable_key_sort.h"

namespace vemra32 {
namespace {

// The records of one key, at sorted positions [begin, end), and the longest
// cut at which that key agrees with the key just before or just after them
// (-1 without neighbours). A record of the run whose cut is longer matches
// no other key.
struct KeyRun {
  std::size_t begin;
  std::size_t end;
  std::int64_t neighbourCut;
};

// Calls visit(run) for every run of equal keys that begins within
// [begin, end) of `sorted`.
template <class Visit>
void forEachKeyRun(const RawVector<SortEntry>& sorted, const PasswordKeys& keys, std::size_t begin,
                   std::size_t end, Visit visit) {
  const std::size_t count = sorted.size();
  auto cutBefore = [&](std::size_t at) -> std::int64_t {
    if (at == 0 || at == count) return -1;
    return keys.agreeingCut(sorted[at - 1], sorted[at]);
  };
  std::size_t at = begin;
  std::int64_t below = cutBefore(at);
  while (below == AnyCut && at < end) below = cutBefore(++at);  // a run begun before
  while (at < end) {
    std::size_t runEnd = at + 1;
    std::int64_t above = cutBefore(runEnd);
    while (above == AnyCut) above = cutBefore(++runEnd);
    visit(KeyRun{at, runEnd, std::max(below, above)});
    below = above;
    at = runEnd;
  }
}

// A run whose records all match their own key only gets its first record as
// the tree record and the others behind it; any other run is left to the
// walk.
void placeKeyRuns(const RawVector<SortEntry>& sorted, const PasswordKeys& keys,
                  Placements& placements, ThreadBudget budget) {
  parallelRanges(budget, sorted.size(), RangeGrain, [&](std::size_t begin, std::size_t end) {
    forEachKeyRun(sorted, keys, begin, end, [&](const KeyRun& run) {
      if (run.begin + PrefetchDistance < sorted.size())
        keys.prefetchCut(sorted[run.begin + PrefetchDistance]);
      auto first = sorted.begin() + static_cast<std::ptrdiff_t>(run.begin);
      auto last = sorted.begin() + static_cast<std::ptrdiff_t>(run.end);
      bool ownKeyOnly =
          run.neighbourCut < 0 || std::all_of(first, last, [&](const SortEntry& entry) {
            return keys.cutExceeds(entry, static_cast<std::uint32_t>(run.neighbourCut));
          });
      if (ownKeyOnly) {
        for (std::size_t at = run.begin + 1; at < run.end; ++at)
          placements.setFirst(at, Placement::FollowsOwnKey);
      } else {
        for (std::size_t at = run.begin; at < run.end; ++at)
          placements.setFirst(at, Placement::ToWalk);
      }
    });
  });
}

// The first position in [low, high) where `fits` turns false, for a `fits`
// that holds at `low` and on a prefix of the range; searched outward from
// `low`.
template <class Fits>
std::size_t gallopUp(std::size_t low, std::size_t high, Fits fits) {
  std::size_t step = 1;
  while (low + step < high && fits(low + step)) {
    low += step;
    step *= 2;
  }
  std::size_t limit = std::min(high, low + step);
  ++low;
  while (low < limit) {
    std::size_t middle = low + (limit - low) / 2;
    if (fits(middle)) {
      low = middle + 1;
    } else {
      limit = middle;
    }
  }
  return low;
}

// The first position of the run ending at `at` where `fits` holds.
template <class Fits>
std::size_t gallopDown(std::size_t at, Fits fits) {
  return at + 1 - gallopUp(0, at + 1, [&](std::size_t back) { return fits(at - back); });
}

// A record left to the walk: where it stands in sorted and in input order,
// and the positions [first, end) whose keys agree with its own when cut to
// its cut length.
struct WalkedRecord {
  SortedPosition at;
  SortedPosition first;
  SortedPosition end;
  // The input position in two halves, so that the record takes 20 bytes.
  std::uint32_t inputLow;
  std::uint32_t inputHigh;

  WalkedRecord() = default;
  WalkedRecord(SortedPosition at, SortedPosition first, SortedPosition end, InputPosition input)
      : at(at),
        first(first),
        end(end),
        inputLow(static_cast<std::uint32_t>(input.value)),
        inputHigh(static_cast<std::uint32_t>(input.value >> 32)) {}
  InputPosition input() const { return {std::uint64_t{inputHigh} << 32 | inputLow}; }
};
static_assert(sizeof(WalkedRecord) == 20);

// `previous`: the walked record found last before `at` in the same part of
// the positions, if any. Records of one cut length whose keys agree when cut
// to it share their positions, so that only the first of them is searched
// for (in password files: all records with the same one-byte field).
// `previous` and `previousCut` may name the record and its cut length
// instead; returns the record's cut length too.
WalkedRecord walkedRecordAt(std::size_t at, const RawVector<SortEntry>& sorted,
                            const PasswordKeys& keys, const WalkedRecord* previous,
                            std::uint32_t& cut) {
  const SortEntry& record = sorted[at];
  auto position = [](std::size_t value) {
    return SortedPosition{static_cast<std::uint32_t>(value)};
  };
  const std::uint32_t previousCut = cut;
  cut = keys.cutLength(record);
  if (previous != nullptr && previousCut == cut &&
      keys.agreeOnCut(record, cut, sorted[previous->at.value])) {
    return {position(at), previous->first, previous->end, inputOf(record)};
  }
  auto agrees = [&](std::size_t other) { return keys.agreeOnCut(record, cut, sorted[other]); };
  return {position(at), position(gallopDown(at, agrees)),
          position(gallopUp(at, sorted.size(), agrees)), inputOf(record)};
}

// The records placed ToWalk, in sorted order.
RawVector<WalkedRecord> collectWalked(const RawVector<SortEntry>& sorted, const PasswordKeys& keys,
                                      const Placements& placements, ThreadBudget budget) {
  std::size_t count = sorted.size();
  EvenSplit split{count, count < ParallelThreshold ? 1 : PartsPerThread * budget.threads()};
  auto isWalked = [&](std::size_t at) { return placements[at] == Placement::ToWalk; };
  return concatenateParts<RawVector<WalkedRecord>>(
      budget, split.parts,
      [&](std::size_t part) {
        std::size_t walked = 0;
        for (std::size_t at = split.begin(part); at < split.end(part); ++at) walked += isWalked(at);
        return walked;
      },
      [&](std::size_t part, WalkedRecord* out) {
        const WalkedRecord* previous = nullptr;
        std::uint32_t cut = 0;
        for (std::size_t at = split.begin(part); at < split.end(part); ++at) {
          if (at + PrefetchDistance < sorted.size() && isWalked(at + PrefetchDistance))
            keys.prefetchCut(sorted[at + PrefetchDistance]);
          if (!isWalked(at)) continue;
          *out = walkedRecordAt(at, sorted, keys, previous, cut);
          previous = out++;
        }
      });
}

// The earliest tree records of the ranges searched last: a range's answer
// changes only when a tree record is added, so they are kept until then.
class RecentRanges {
 public:
  const std::optional<TreeRecordAt>* find(const WalkedRecord& record) const {
    for (std::size_t i = 0; i < used_; ++i) {
      if (ranges_[i].first == record.first && ranges_[i].end == record.end)
        return &ranges_[i].found;
    }
    return nullptr;
  }

  void remember(const WalkedRecord& record, std::optional<TreeRecordAt> found) {
    ranges_[next_] = {record.first, record.end, found};
    next_ = (next_ + 1) % RememberedRanges;
    used_ = std::max(used_, next_ == 0 ? RememberedRanges : next_);
  }

  void forget() { used_ = next_ = 0; }

 private:
  struct Range {
    SortedPosition first;
    SortedPosition end;
    std::optional<TreeRecordAt> found;
  };
  std::array<Range, RememberedRanges> ranges_{};
  std::size_t used_ = 0;
  std::size_t next_ = 0;
};

// Places the walked records in input order: each joins the chain of the
// earliest tree record among the positions its key agrees with, or becomes
// a tree record itself.
void walkInInputOrder(RawVector<WalkedRecord>& walked, const RawVector<SortEntry>& sorted,
                      TreeShape& shape, ThreadBudget budget) {
  auto inputAt = [&](SortedPosition at) { return inputOf(sorted[at.value]); };
  // Every record has its own input position: no order among equal keys
  // is needed, and the sort takes no room.
  sortByDistinctKeys(
      std::span(walked), [](const WalkedRecord& record) { return record.input().value; }, budget);
  auto treeRecordAt = [&](SortedPosition at) -> std::optional<InputPosition> {
    if (shape.placements[at.value] != Placement::TreeRecord) return std::nullopt;
    return inputAt(at);
  };
  EarliestTreeRecord earliest(sorted.size(), treeRecordAt, budget);
  shape.links.reserve(walked.size());
  RecentRanges recent;
  for (const WalkedRecord& record : walked) {
    const std::optional<TreeRecordAt>* remembered = recent.find(record);
    std::optional<TreeRecordAt> found =
        remembered != nullptr ? *remembered : earliest.earliestIn(record.first, record.end);
    if (remembered == nullptr) recent.remember(record, found);
    const InputPosition input = record.input();
    if (found && found->input < input) {
      shape.placements.set(record.at.value, Placement::Linked);
      shape.links.push_back({found->at, record.at});
    } else {
      shape.placements.set(record.at.value, Placement::TreeRecord);
      earliest.add({input, record.at});
      recent.forget();
    }
  }
  // The links were made in input order, which a stable sort keeps within
  // each chain.
  sortByKeyStably(std::span(shape.links),
                  [](const ChainLink& link) { return link.treeRecord.value; });
}

}  // namespace

std::size_t Placements::findLinked(std::size_t from, bool linked) const {
  // In a word of placements, the high bit of every field of code 2.
  constexpr std::uint64_t HighBits = 0xaaaa'aaaa'aaaa'aaaa;
  static_assert(static_cast<unsigned>(Placement::Linked) == 2);
  auto matching = [&](std::uint64_t word) {
    std::uint64_t isLinked = word & ~(word << 1) & HighBits;
    return linked ? isLinked : ~isLinked & HighBits;
  };
  auto matchesAt = [&](std::size_t at) { return ((*this)[at] == Placement::Linked) == linked; };
  // One placement at a time up to a word's start and after the last word.
  std::size_t at = from;
  for (; at < count_ && at % 32 != 0; ++at) {
    if (matchesAt(at)) return at;
  }
  for (; at + 32 <= count_; at += 32) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes_.data() + at / 4, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    if (std::uint64_t found = matching(word); found != 0) {
      return at + static_cast<std::size_t>(std::countr_zero(found)) / 2;
    }
  }
  for (; at < count_; ++at) {
    if (matchesAt(at)) return at;
  }
  return count_;
}

TreeShape shapeTree(const RawVector<SortEntry>& sorted, const PasswordKeys& keys,
                    ThreadBudget budget) {
  TreeShape shape;
  shape.placements = Placements(sorted.size());
  placeKeyRuns(sorted, keys, shape.placements, budget);
  RawVector<WalkedRecord> walked = collectWalked(sorted, keys, shape.placements, budget);
  if (!walked.empty()) walkInInputOrder(walked, sorted, shape, budget);
  return shape;
}

}  // namespace vemra32
