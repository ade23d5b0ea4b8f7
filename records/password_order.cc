#include "records/password_order.h"

#include <cstdint>
#include <limits>

#include "platform/parallel.h"
#include "records/compare.h"
#include "records/key_rules.h"
#include "records/sort_entry.h"

namespace vemra32 {
namespace {

constexpr std::uint32_t None = std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t Grain = 4096;

struct PrefixEntry {
  SortEntry entry;
  std::uint32_t index;       // input position
  std::int32_t fieldLength;  // the comparison length this record brings
};

// Minimum over ranges of ranks; every rank is set at most once, to a value
// larger than any set before.
class RangeMinimum {
 public:
  explicit RangeMinimum(std::size_t size) : size_(size), tree_(2 * size, None) {}

  std::uint32_t at(std::size_t rank) const { return tree_[size_ + rank]; }

  std::uint32_t minimum(std::size_t begin, std::size_t end) const {
    std::uint32_t best = None;
    for (begin += size_, end += size_; begin < end; begin >>= 1, end >>= 1) {
      if (begin & 1) best = std::min(best, tree_[begin++]);
      if (end & 1) best = std::min(best, tree_[--end]);
    }
    return best;
  }

  // Since values only grow, an ancestor that holds a value already holds the
  // smaller one.
  void set(std::size_t rank, std::uint32_t value) {
    std::size_t node = size_ + rank;
    tree_[node] = value;
    for (node >>= 1; node >= 1 && tree_[node] == None; node >>= 1) tree_[node] = value;
  }

 private:
  std::size_t size_;
  std::vector<std::uint32_t> tree_;
};

std::vector<PrefixEntry> makeEntries(std::string_view text, const std::vector<LineRef>& lines,
                                     const Settings& settings) {
  std::vector<PrefixEntry> entries(lines.size());
  parallelRanges(lines.size(), Grain, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      std::string_view line = lines[i].in(text);
      KeyLocation location = locateKey(line, settings);
      auto keyOffset = static_cast<std::uint32_t>(location.key.data() - line.data());
      entries[i] = {{byteHead(location.key), placeOf(lines[i], keyOffset)},
                    static_cast<std::uint32_t>(i),
                    location.passwordKeyLength};
    }
  });
  return entries;
}

// Where each record stands among the distinct whole keys, and the range of
// ranks whose keys it matches when both are cut to its field length.
struct RankRanges {
  std::vector<std::uint32_t> rank;   // by input position
  std::vector<std::uint32_t> first;  // first matching rank
  std::vector<std::uint32_t> last;   // one past the last matching rank
  std::size_t distinctKeys = 0;
};

// The first position in [low, high) where `fits` turns false, for a `fits`
// that is true on a prefix of the range; searched outward from `low`.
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

RankRanges rankRanges(const std::vector<PrefixEntry>& sorted, const char* text) {
  std::size_t count = sorted.size();
  RankRanges ranges;
  ranges.rank.resize(count);
  ranges.first.resize(count);
  ranges.last.resize(count);
  std::vector<std::uint32_t> keyAt;  // rank -> position in `sorted`
  std::vector<std::uint32_t> rankAt(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (i == 0 || compareBytes(sorted[i - 1].entry.key(text), sorted[i].entry.key(text)) != 0) {
      keyAt.push_back(static_cast<std::uint32_t>(i));
    }
    rankAt[i] = static_cast<std::uint32_t>(keyAt.size() - 1);
  }
  std::size_t distinct = keyAt.size();
  parallelRanges(count, Grain, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      const PrefixEntry& record = sorted[i];
      std::string_view key = record.entry.key(text);
      auto order = [&](std::size_t rank) {
        return comparePrefix(key, sorted[keyAt[rank]].entry.key(text), record.fieldLength);
      };
      std::size_t own = rankAt[i];
      // Ranks below `own` match while the record is not greater; ranks above
      // while it is not smaller. Mirror the lower side to search it upward.
      std::size_t below =
          own -
          (gallopUp(0, own + 1, [&](std::size_t back) { return order(own - back) == 0; }) - 1);
      std::size_t above =
          gallopUp(own, distinct, [&](std::size_t rank) { return order(rank) == 0; });
      ranges.rank[record.index] = static_cast<std::uint32_t>(own);
      ranges.first[record.index] = static_cast<std::uint32_t>(below);
      ranges.last[record.index] = static_cast<std::uint32_t>(above);
    }
  });
  ranges.distinctKeys = distinct;
  return ranges;
}

}  // namespace

std::vector<LineRef> orderByPasswordPrefix(std::string_view text, std::vector<LineRef> lines,
                                           const Settings& settings) {
  std::size_t count = lines.size();
  RankRanges ranges;
  {
    std::vector<PrefixEntry> sorted = makeEntries(text, lines, settings);
    ByteKeyLess<false> less{text.data()};
    parallelSort(sorted.begin(), sorted.end(), [less](const PrefixEntry& a, const PrefixEntry& b) {
      return less(a.entry, b.entry);
    });
    ranges = rankRanges(sorted, text.data());
  }

  // Walk the input in order: a record joins the chain of the earliest tree
  // record in its range, or becomes the tree record of its own rank.
  RangeMinimum treeRecords(ranges.distinctKeys);
  std::vector<std::uint32_t>& chainOf = ranges.first;  // reused: tree record each record joins
  for (std::size_t i = 0; i < count; ++i) {
    std::uint32_t joined = treeRecords.minimum(ranges.first[i], ranges.last[i]);
    if (joined == None) treeRecords.set(ranges.rank[i], static_cast<std::uint32_t>(i));
    chainOf[i] = joined;
  }

  // Group each chain's records in input order: chainStart[t] .. chainStart[t+1].
  std::vector<std::uint32_t>& chainStart = ranges.rank;  // reused
  std::vector<std::uint32_t>& members = ranges.last;     // reused
  std::fill(chainStart.begin(), chainStart.end(), 0);
  chainStart.push_back(0);
  for (std::size_t i = 0; i < count; ++i) {
    if (chainOf[i] != None) ++chainStart[chainOf[i] + 1];
  }
  for (std::size_t t = 1; t <= count; ++t) chainStart[t] += chainStart[t - 1];
  {
    std::vector<std::uint32_t> fill(chainStart.begin(), chainStart.end() - 1);
    for (std::size_t i = 0; i < count; ++i) {
      if (chainOf[i] != None) members[fill[chainOf[i]]++] = static_cast<std::uint32_t>(i);
    }
  }

  std::vector<LineRef> listed;
  listed.reserve(count);
  auto listTreeRecord = [&](std::size_t rank) {
    std::uint32_t record = treeRecords.at(rank);
    if (record == None) return;
    listed.push_back(lines[record]);
    if (settings.uniqueOnly) return;
    for (std::uint32_t m = chainStart[record]; m < chainStart[record + 1]; ++m) {
      listed.push_back(lines[members[m]]);
    }
  };
  std::size_t distinct = ranges.distinctKeys;
  for (std::size_t r = 0; r < distinct; ++r) {
    listTreeRecord(settings.reverseOrder ? distinct - 1 - r : r);
  }
  return listed;
}

}  // namespace vemra32
