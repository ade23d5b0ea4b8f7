#include "records/ordering.h"

#include <algorithm>

#include "platform/fatal.h"
#include "platform/parallel.h"
#include "platform/raw_vector.h"
#include "records/bucket_sort.h"
#include "records/byte_key_sort.h"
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

void sortAll(Entries& entries, const char* text, const Settings& settings, ThreadBudget budget) {
  if (settings.numericKeys) {
    if (settings.reverseOrder)
      return bucketSort(budget, entries, NumericKeyLess<true>{}, HeadBucket<32, true>{});
    return bucketSort(budget, entries, NumericKeyLess<false>{}, HeadBucket<32, false>{});
  }
  bool reverse = settings.reverseOrder != 0;
  auto sortSmall = [text, reverse](SortEntry* first, SortEntry* last) {
    sortByteKeys(first, last, text, reverse);
  };
  Entries scratch;
  auto sortBig = [&](SortEntry* first, SortEntry* last) {
    auto count = static_cast<std::size_t>(last - first);
    if (scratch.size() < count) {
      scratch = Entries();
      scratch.resize(count);
    }
    sortByteKeysInParallel(budget, first, last, text, reverse, scratch.data());
  };
  if (reverse) {
    return bucketSort(budget, entries, ByteKeyLess<true>{text}, HeadBucket<64, true>{}, sortSmall,
                      sortBig);
  }
  bucketSort(budget, entries, ByteKeyLess<false>{text}, HeadBucket<64, false>{}, sortSmall,
             sortBig);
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
