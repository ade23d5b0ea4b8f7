#include "records/password_order.h"

#include <cstdint>
#include <limits>

#include "platform/fatal.h"
#include "platform/parallel.h"
#include "platform/raw_vector.h"
#include "records/bucket_sort.h"
#include "records/compare.h"
#include "records/key_rules.h"
#include "records/sort_entry.h"

namespace vemra32 {
namespace {

constexpr std::uint32_t None = std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t Grain = 4096;

// Input or sorted positions, one per record.
using Positions = RawVector<std::uint32_t>;

// One record while the order is worked out; its line is lines[index].
struct PasswordEntry {
  std::uint64_t head;         // first eight key bytes, big-endian, zero-padded
  std::uint32_t index;        // input position
  std::uint16_t keyOffset;    // where the key starts within the line
  std::uint16_t fieldLength;  // the comparison length this record brings
};

// Reads the keys of entries through the lines they came from.
struct Keys {
  std::string_view text;
  const LineList& lines;

  std::string_view of(const PasswordEntry& entry) const {
    return lines[entry.index].in(text).substr(entry.keyOffset);
  }
  // Byte order of the whole keys, known to agree in their heads.
  int tails(const PasswordEntry& a, const PasswordEntry& b) const {
    std::string_view keyA = of(a);
    std::string_view keyB = of(b);
    std::size_t skip = std::min<std::size_t>({8, keyA.size(), keyB.size()});
    return compareBytes(keyA.substr(skip), keyB.substr(skip));
  }
  bool sameKey(const PasswordEntry& a, const PasswordEntry& b) const {
    return a.head == b.head && tails(a, b) == 0;
  }
  // The prefix comparison of `placing` against `placed`, by the heads when
  // they decide it.
  int prefixOrder(const PasswordEntry& placing, const PasswordEntry& placed) const {
    std::uint32_t length = placing.fieldLength;
    if (length == 0) return 0;
    int shift = 64 - 8 * static_cast<int>(std::min<std::uint32_t>(length, 8));
    std::uint64_t a = placing.head >> shift;
    std::uint64_t b = placed.head >> shift;
    if (a != b) return a < b ? -1 : 1;
    if (length > 8)
      return comparePrefix(of(placing), of(placed), static_cast<std::int32_t>(length));
    std::size_t cutA = std::min<std::size_t>(of(placing).size(), length);
    std::size_t cutB = std::min<std::size_t>(of(placed).size(), length);
    return cutA < cutB ? -1 : (cutA > cutB ? 1 : 0);
  }
};

// Whole-key order, equal keys in input order: a strict total order.
struct WholeKeyLess {
  const Keys* keys;
  bool operator()(const PasswordEntry& a, const PasswordEntry& b) const {
    if (a.head != b.head) return a.head < b.head;
    int order = keys->tails(a, b);
    if (order != 0) return order < 0;
    return a.index < b.index;
  }
};

struct TopHeadBits {
  std::uint32_t operator()(const PasswordEntry& entry) const {
    return static_cast<std::uint32_t>(entry.head >> 48);
  }
};

// Minimum over ranges of positions, on a tree of minima above the leaves.
class RangeMinimum {
 public:
  explicit RangeMinimum(std::size_t size) : size_(size), tree_(2 * size, None) {}

  std::uint32_t at(std::size_t position) const { return tree_[size_ + position]; }
  std::uint32_t& leaf(std::size_t position) { return tree_[size_ + position]; }

  // Computes every inner node from the leaves.
  void build() {
    for (std::size_t node = size_; node-- > 1;) {
      tree_[node] = std::min(tree_[2 * node], tree_[2 * node + 1]);
    }
  }

  std::uint32_t minimum(std::size_t begin, std::size_t end) const {
    std::uint32_t best = None;
    for (begin += size_, end += size_; begin < end; begin >>= 1, end >>= 1) {
      if (begin & 1) best = std::min(best, tree_[begin++]);
      if (end & 1) best = std::min(best, tree_[--end]);
    }
    return best;
  }

  // Sets an empty leaf and lowers the minima above it.
  void set(std::size_t position, std::uint32_t value) {
    for (std::size_t node = size_ + position; node >= 1 && value < tree_[node]; node >>= 1) {
      tree_[node] = value;
    }
  }

 private:
  std::size_t size_;
  Positions tree_;
};

RawVector<PasswordEntry> makeEntries(std::string_view text, const LineList& lines,
                                     const Settings& settings, ThreadBudget budget) {
  RawVector<PasswordEntry> entries;
  entries.resize(lines.size());
  parallelRanges(budget, lines.size(), Grain, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      std::string_view line = lines[i].in(text);
      KeyLocation location = locateKey(line, settings);
      entries[i] = {byteHead(location.key), static_cast<std::uint32_t>(i),
                    static_cast<std::uint16_t>(location.key.data() - line.data()),
                    static_cast<std::uint16_t>(location.passwordKeyLength)};
    }
  });
  return entries;
}

// Where each record stands in the sorted order: the first position of its
// own key, and the positions whose keys it matches when both are cut to its
// field length (always a run around its own position). A record that
// matches only keys equal to its own ("narrow") needs no walk: the first
// record of its key in input order, which sorts first among them, is its
// tree record (when all records of a key bring the same field length). For
// those, `first` holds the tree record (None for the tree record itself) and
// `last` holds Narrow.
struct Ranges {
  Positions own;    // by input position
  Positions first;  // first matching position
  Positions last;   // one past the last matching position
};

constexpr std::uint32_t Narrow = None;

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

// The first position of the run around `at` where `fits` holds, searched
// downward.
template <class Fits>
std::size_t gallopDown(std::size_t at, Fits fits) {
  return at + 1 - gallopUp(0, at + 1, [&](std::size_t back) { return fits(at - back); });
}

// `sameKeySameField`: records with equal keys bring equal field lengths,
// which holds unless fields are skipped after the password field.
Ranges findRanges(const RawVector<PasswordEntry>& sorted, const Keys& keys, bool sameKeySameField,
                  ThreadBudget budget) {
  std::size_t count = sorted.size();
  Ranges ranges;
  ranges.own.resize(count);
  ranges.first.resize(count);
  ranges.last.resize(count);
  parallelRanges(budget, count, Grain, [&](std::size_t begin, std::size_t end) {
    for (std::size_t s = begin; s < end; ++s) {
      const PasswordEntry& record = sorted[s];
      auto matches = [&](std::size_t p) { return keys.prefixOrder(record, sorted[p]) == 0; };
      auto same = [&](std::size_t p) { return keys.sameKey(record, sorted[p]); };
      std::size_t own = gallopDown(s, same);
      std::size_t first = gallopDown(s, matches);
      std::size_t last = gallopUp(s, count, matches);
      ranges.own[record.index] = static_cast<std::uint32_t>(own);
      if (sameKeySameField && first == own && keys.sameKey(record, sorted[last - 1])) {
        ranges.first[record.index] = s == own ? None : sorted[own].index;
        ranges.last[record.index] = Narrow;
      } else {
        ranges.first[record.index] = static_cast<std::uint32_t>(first);
        ranges.last[record.index] = static_cast<std::uint32_t>(last);
      }
    }
  });
  return ranges;
}

// Walks the input in order: a record joins the chain of the earliest tree
// record in its range, or becomes the tree record at its own position.
// Returns the tree record each record joined (None for tree records).
// The tree records of narrow keys go in first; a record of a later input
// position in a range does not count yet, and since it is the minimum, no
// other does either.
Positions placeRecords(Ranges& ranges, RangeMinimum& treeRecords, ThreadBudget budget) {
  Positions chainOf = std::move(ranges.first);
  std::size_t count = chainOf.size();
  parallelRanges(budget, count, Grain, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      if (ranges.last[i] == Narrow && chainOf[i] == None) {
        treeRecords.leaf(ranges.own[i]) = static_cast<std::uint32_t>(i);
      }
    }
  });
  treeRecords.build();
  for (std::size_t i = 0; i < count; ++i) {
    if (ranges.last[i] == Narrow) continue;
    std::uint32_t joined = treeRecords.minimum(chainOf[i], ranges.last[i]);
    if (joined > i) joined = None;
    if (joined == None) treeRecords.set(ranges.own[i], static_cast<std::uint32_t>(i));
    chainOf[i] = joined;
  }
  return chainOf;
}

// The records of every chain, in input order: members[chainStart[t] ..
// chainStart[t + 1]) follow tree record t. Reuses the storage given.
void groupChains(const Positions& chainOf, Positions& chainStart, Positions& members) {
  std::size_t count = chainOf.size();
  std::fill(chainStart.begin(), chainStart.end(), 0);
  chainStart.push_back(0);
  for (std::size_t i = 0; i < count; ++i) {
    if (chainOf[i] != None) ++chainStart[chainOf[i] + 1];
  }
  for (std::size_t t = 1; t <= count; ++t) chainStart[t] += chainStart[t - 1];
  Positions fill(chainStart.begin(), chainStart.end() - 1);
  for (std::size_t i = 0; i < count; ++i) {
    if (chainOf[i] != None) members[fill[chainOf[i]]++] = static_cast<std::uint32_t>(i);
  }
}

// Lists the tree records in key order (descending with reverseOrder), each
// followed by its chain unless uniqueOnly; in parallel over parts of the
// positions.
LineList listTree(const RangeMinimum& treeRecords, std::size_t count, const Positions& chainStart,
                  const Positions& members, const LineList& lines, const Settings& settings,
                  ThreadBudget budget) {
  auto recordAt = [&](std::size_t step) {
    return treeRecords.at(settings.reverseOrder ? count - 1 - step : step);
  };
  auto written = [&](std::uint32_t record) -> std::size_t {
    if (record == None) return 0;
    return settings.uniqueOnly ? 1 : 1 + chainStart[record + 1] - chainStart[record];
  };
  std::size_t parts = count < ParallelThreshold ? 1 : 4 * budget.threads();
  auto bound = [&](std::size_t part) {
    return count / parts * part + std::min(part, count % parts);
  };
  std::vector<std::size_t> firstOut(parts + 1, 0);
  parallelTasks(budget, parts, [&](std::size_t part) {
    std::size_t n = 0;
    for (std::size_t step = bound(part); step < bound(part + 1); ++step)
      n += written(recordAt(step));
    firstOut[part + 1] = n;
  });
  for (std::size_t part = 0; part < parts; ++part) firstOut[part + 1] += firstOut[part];
  LineList listed(firstOut[parts]);
  parallelTasks(budget, parts, [&](std::size_t part) {
    LineRef* out = listed.data() + firstOut[part];
    for (std::size_t step = bound(part); step < bound(part + 1); ++step) {
      std::uint32_t record = recordAt(step);
      if (record == None) continue;
      *out++ = lines[record];
      if (settings.uniqueOnly) continue;
      for (std::uint32_t m = chainStart[record]; m < chainStart[record + 1]; ++m) {
        *out++ = lines[members[m]];
      }
    }
  });
  return listed;
}

}  // namespace

LineList orderByPasswordPrefix(std::string_view text, const LineList& lines,
                               const Settings& settings, ThreadBudget budget) {
  std::size_t count = lines.size();
  if (count >= None) exitMemoryExceeded();
  Keys keys{text, lines};
  Ranges ranges;
  {
    RawVector<PasswordEntry> sorted = makeEntries(text, lines, settings, budget);
    bucketSort(budget, sorted, WholeKeyLess{&keys}, TopHeadBits{});
    ranges = findRanges(sorted, keys, settings.skipFields <= 0, budget);
  }
  RangeMinimum treeRecords(count);
  Positions chainOf = placeRecords(ranges, treeRecords, budget);
  Positions& chainStart = ranges.own;  // reused
  Positions& members = ranges.last;    // reused
  groupChains(chainOf, chainStart, members);
  return listTree(treeRecords, count, chainStart, members, lines, settings, budget);
}

}  // namespace vemra32
