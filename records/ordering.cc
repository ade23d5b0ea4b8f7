#include "records/ordering.h"

#include <algorithm>

#include "platform/fatal.h"
#include "platform/parallel.h"
#include "platform/raw_vector.h"
#include "records/bucket_sort.h"
#include "records/compare.h"
#include "records/key_rules.h"
#include "records/password_order.h"
#include "records/sort_entry.h"

namespace vemra32 {
namespace {

constexpr std::size_t Grain = 4096;

using Entries = RawVector<SortEntry>;

void dropDosPaths(std::string_view text, LineList& lines) {
  std::erase_if(lines, [text](LineRef line) { return containsDosPath(line.in(text)); });
}

Entries makeEntries(std::string_view text, const LineList& lines, const Settings& settings,
                    ThreadBudget budget) {
  Entries entries;
  entries.resize(lines.size());
  parallelRanges(budget, lines.size(), Grain, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      std::string_view line = lines[i].in(text);
      std::string_view key = locateKey(line, settings).key;
      auto keyOffset = static_cast<std::uint32_t>(key.data() - line.data());
      std::uint64_t head = settings.numericKeys ? numericHead(parseNumber(key)) : byteHead(key);
      entries[i] = {head, placeOf(lines[i], keyOffset)};
    }
  });
  return entries;
}

// The bucket of an entry is the top 16 bits of its head, counted from the
// other end when the order is reversed.
template <int HeadBits, bool Reverse>
struct HeadBucket {
  std::uint32_t operator()(const SortEntry& entry) const {
    auto top = static_cast<std::uint32_t>(entry.head >> (HeadBits - 16));
    return Reverse ? 0xffff - top : top;
  }
};

// Orders entries whose keys agree in their first 8 * depth bytes by their
// head, here the next eight key bytes; on equal heads a key that ends within
// them comes first (the shorter first), and keys that go on are left in
// input order, for a closer look.
template <bool Reverse>
struct HeadOrder {
  std::uint32_t depth;
  bool operator()(const SortEntry& a, const SortEntry& b) const {
    if (a.head != b.head) return (a.head < b.head) != Reverse;
    std::uint32_t known = 8 * (depth + 1);
    std::uint32_t lengthA = a.keyLength();
    std::uint32_t lengthB = b.keyLength();
    bool endedA = lengthA <= known;
    bool endedB = lengthB <= known;
    if (endedA && endedB && lengthA != lengthB) return (lengthA < lengthB) != Reverse;
    if (endedA != endedB) return endedA != Reverse;
    return a.place < b.place;
  }
};

// Calls run(first, last) for every run of two or more neighbours with equal
// heads whose keys are longer than `known` bytes.
template <class Run>
void forEachTie(SortEntry* first, SortEntry* last, std::uint32_t known, Run run) {
  while (first != last) {
    SortEntry* end = first + 1;
    if (first->keyLength() > known) {
      while (end != last && end->head == first->head && end->keyLength() > known) ++end;
      if (end - first > 1) run(first, end);
    }
    first = end;
  }
}

// Byte order of keys that agree in their first `skip` bytes (descending when
// Reverse), equal keys by input position.
template <bool Reverse>
struct TailLess {
  const char* text;
  std::size_t skip;
  bool operator()(const SortEntry& a, const SortEntry& b) const {
    int order = compareBytes(a.key(text).substr(skip), b.key(text).substr(skip));
    if (order != 0) return (order < 0) != Reverse;
    return a.place < b.place;
  }
};

// Sorts one bucket of byte-key entries: by heads, then every run of ties by
// the next eight key bytes, loaded once per entry into the head, instead of
// comparing the keys in the text at every step. After MaxDepth rounds the
// remaining ties are compared in the text.
template <bool Reverse>
struct ByteBucketSort {
  static constexpr std::uint32_t MaxDepth = 8;
  const char* text;

  void operator()(SortEntry* first, SortEntry* last) const { sortLevel(first, last, 0); }

  // Runs of equal keys (common in real data) are found with one look at each
  // key instead of one per eight bytes.
  bool sameKeys(const SortEntry* first, const SortEntry* last) const {
    std::string_view key = first->key(text);
    return std::all_of(first + 1, last, [&](const SortEntry& e) { return e.key(text) == key; });
  }

  // The keys of [first, last) agree in their first 8 * depth bytes and the
  // heads hold their next eight.
  void sortLevel(SortEntry* first, SortEntry* last, std::uint32_t depth) const {
    HeadOrder<Reverse> order{depth};
    if (!std::is_sorted(first, last, order)) std::sort(first, last, order);
    std::uint32_t known = 8 * (depth + 1);
    forEachTie(first, last, known, [&](SortEntry* begin, SortEntry* end) {
      if (sameKeys(begin, end)) return;  // already in input order
      if (depth + 1 == MaxDepth) {
        std::sort(begin, end, TailLess<Reverse>{text, known});
        return;
      }
      std::uint64_t head = begin->head;
      for (SortEntry* e = begin; e != end; ++e) e->head = byteHead(e->key(text).substr(known));
      sortLevel(begin, end, depth + 1);
      for (SortEntry* e = begin; e != end; ++e) e->head = head;
    });
  }
};

void sortAll(Entries& entries, const char* text, const Settings& settings, ThreadBudget budget) {
  if (settings.numericKeys) {
    if (settings.reverseOrder)
      return bucketSort(budget, entries, NumericKeyLess<true>{}, HeadBucket<32, true>{});
    return bucketSort(budget, entries, NumericKeyLess<false>{}, HeadBucket<32, false>{});
  }
  if (settings.reverseOrder) {
    return bucketSort(budget, entries, ByteKeyLess<true>{text}, HeadBucket<64, true>{},
                      ByteBucketSort<true>{text});
  }
  bucketSort(budget, entries, ByteKeyLess<false>{text}, HeadBucket<64, false>{},
             ByteBucketSort<false>{text});
}

bool sameKey(const SortEntry& a, const SortEntry& b, const char* text, bool numeric) {
  return a.head == b.head && (numeric || compareTails(a, b, text) == 0);
}

// The lines of the sorted entries, in order; with uniqueOnly only the first
// entry of every run of equal keys.
LineList listSorted(const Entries& entries, const char* text, const Settings& settings,
                    ThreadBudget budget) {
  const bool unique = settings.uniqueOnly != 0;
  const bool numeric = settings.numericKeys != 0;
  auto kept = [&](std::size_t i) {
    return !unique || i == 0 || !sameKey(entries[i - 1], entries[i], text, numeric);
  };
  std::size_t count = entries.size();
  std::size_t parts = count < ParallelThreshold ? 1 : 4 * budget.threads();
  auto bound = [&](std::size_t part) {
    return count / parts * part + std::min(part, count % parts);
  };
  std::vector<std::size_t> firstOut(parts + 1, 0);
  if (unique) {
    parallelTasks(budget, parts, [&](std::size_t part) {
      std::size_t n = 0;
      for (std::size_t i = bound(part); i < bound(part + 1); ++i) n += kept(i);
      firstOut[part + 1] = n;
    });
  } else {
    for (std::size_t part = 0; part < parts; ++part)
      firstOut[part + 1] = bound(part + 1) - bound(part);
  }
  for (std::size_t part = 0; part < parts; ++part) firstOut[part + 1] += firstOut[part];
  LineList lines(firstOut[parts]);
  parallelTasks(budget, parts, [&](std::size_t part) {
    LineRef* out = lines.data() + firstOut[part];
    for (std::size_t i = bound(part); i < bound(part + 1); ++i) {
      if (kept(i)) *out++ = entries[i].line();
    }
  });
  return lines;
}

}  // namespace

OrderedLines orderLines(std::string_view text, LineList lines, const Settings& settings,
                        ThreadBudget budget) {
  if (text.size() > SortEntry::MaxOffset) exitMemoryExceeded();
  if (settings.virusList) dropDosPaths(text, lines);
  if (settings.passwordKeys && !settings.numericKeys) {
    return OrderedLines(orderByPasswordPrefix(text, lines, settings, budget));
  }
  Entries entries = makeEntries(text, lines, settings, budget);
  lines = LineList();  // the entries name the lines now
  sortAll(entries, text.data(), settings, budget);
  return OrderedLines(listSorted(entries, text.data(), settings, budget));
}

}  // namespace vemra32
