#include "records/ordering.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "common/tuning.h"
#include "platform/fatal.h"
#include "platform/parallel.h"
#include "platform/prefault.h"
#include "platform/raw_vector.h"
#include "platform/try_allocate.h"
#include "records/compare.h"
#include "records/key_rules.h"
#include "records/password/password_order.h"
#include "records/sort/bucket_sort.h"
#include "records/sort/byte_key_sort.h"
#include "records/sort/numeric_radix_sort.h"
#include "records/sort/numeric_sort.h"
#include "records/sort_entry.h"

namespace vemra32 {
namespace {

using Entries = RawVector<SortEntry>;

LineRef lineOf(const SortEntry& entry) { return entry.line(); }

// The virus-list filter: drops the items whose line holds a DOS path and
// keeps the others in their order. Where it dropped some, the kept ones move
// to an array of their own, as the room for the dropped ones would stay
// resident to the end.
template <class Item>
void dropDosPaths(std::string_view text, RawVector<Item>& items) {
  auto kept = std::remove_if(items.begin(), items.end(), [text](const Item& item) {
    return containsDosPath(lineOf(item).in(text));
  });
  if (kept != items.end()) items = RawVector<Item>(items.begin(), kept);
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

// The groups decoding makes are the first step of the bucket sort's distribution.
static_assert(FirstKeyByteGroups == DistributionClasses);

// Byte keys, ascending or (Reverse) descending; `groups` as RecordEntries::groups.
// Returns the room the sort is done with.
template <bool Reverse>
UsedRoom sortByteKeys(Entries& entries, const char* text, ThreadBudget budget,
                      std::span<const std::size_t> groups) {
  UsedRoom room;
  auto sortAllBuckets = [&](const std::vector<std::size_t>& starts) {
    room = sortByteKeyBuckets(budget, entries.data(), starts, text, Reverse);
  };
  const ByteKeyLess<Reverse> less{text};
  const HeadBucket<64, Reverse> bucketOf;
  // A group of first key bytes that one thread would split for longer than
  // the other threads split the rest is sorted as one big bucket, with
  // shared passes from its second byte on.
  const std::size_t whole =
      budget.threads() == 1 ? SIZE_MAX : wholeGroupEntries(entries.size(), budget.threads());
  if (!groups.empty()) {
    bucketSortGroupedWith(budget, entries, less, bucketOf, groups, sortAllBuckets, whole);
  } else {
    bucketSortWith(budget, entries, less, bucketOf, sortAllBuckets, whole);
  }
  return room;
}

// Numeric keys, ascending or (Reverse) descending: by a stable radix sort
// where there is room for it, as the entries come in input order; else in
// place. The room is faulted in ahead and given back on several threads, as
// freeing it page by page would hold up the calling thread.
template <bool Reverse>
void sortNumericKeys(Entries& entries, ThreadBudget budget) {
  const NumericKeyLess<Reverse> less;
  sortUnlessSettled(budget, entries, less, [&] {
    const std::size_t bytes = entries.size() * sizeof(SortEntry);
    if (TriedArray<SortEntry> room = tryAllocate<SortEntry>(entries.size())) {
      prefault(budget, room.get(), bytes);
      radixSortNumeric<Reverse>(budget, entries.data(), entries.size(), room.get());
      return discard(budget, room.get(), bytes);
    }
    bucketSort(
        budget, entries, less, HeadBucket<32, Reverse>{},
        [](SortEntry* first, SortEntry* last) { sortNumericRun<Reverse>(first, last); },
        [budget](SortEntry* first, SortEntry* last) {
          sortNumericRunInParallel<Reverse>(budget, first, last);
        });
  });
}

// `groups` as RecordEntries::groups. Returns the room the sort is done with.
UsedRoom sortAll(Entries& entries, const char* text, const Settings& settings, ThreadBudget budget,
                 std::span<const std::size_t> groups) {
  if (settings.numericKeys) {
    if (settings.reverseOrder) {
      sortNumericKeys<true>(entries, budget);
    } else {
      sortNumericKeys<false>(entries, budget);
    }
    return {};
  }
  if (settings.reverseOrder) return sortByteKeys<true>(entries, text, budget, groups);
  return sortByteKeys<false>(entries, text, budget, groups);
}

bool sameKey(const SortEntry& a, const SortEntry& b, const char* text, bool numeric) {
  return a.head == b.head && (numeric || compareTails(a, b, text) == 0);
}

// With uniqueOnly, the entries to skip: those whose key repeats the one
// before. Bit i % 64 of word i / 64; empty without uniqueOnly.
std::vector<std::uint64_t> markRepeats(const Entries& entries, const char* text,
                                       const Settings& settings, ThreadBudget budget) {
  if (!settings.uniqueOnly) return {};
  const bool numeric = settings.numericKeys != 0;
  const std::size_t count = entries.size();
  std::vector<std::uint64_t> repeats((count + 63) / 64);
  auto markWord = [&](std::size_t word) {
    std::uint64_t bits = 0;
    std::size_t end = std::min(count, 64 * word + 64);
    for (std::size_t i = std::max<std::size_t>(64 * word, 1); i < end; ++i) {
      if (sameKey(entries[i - 1], entries[i], text, numeric)) bits |= std::uint64_t{1} << (i % 64);
    }
    repeats[word] = bits;
  };
  std::size_t parts =
      count < ParallelThreshold ? 1 : std::min(repeats.size(), PartsPerThread * budget.threads());
  EvenSplit split{repeats.size(), parts};
  parallelTasks(budget, parts, [&](std::size_t part) {
    for (std::size_t word = split.begin(part); word < split.end(part); ++word) markWord(word);
  });
  return repeats;
}

}  // namespace

bool groupsByFirstKeyByte(const Settings& settings) {
  return settings.skipFields == 0 && !settings.numericKeys && !settings.passwordKeys &&
         !settings.virusList;
}

SortEntry entryOfKey(std::string_view text, LineRef lineRef, const Settings& settings) {
  std::string_view line = lineRef.in(text);
  std::string_view key = locateKey(line, settings).key;
  auto keyOffset = static_cast<std::uint32_t>(key.data() - line.data());
  std::uint64_t head =
      settings.numericKeys ? numericHead(parseNumberWithin(key, text)) : byteHead(key);
  return {head, placeOf(lineRef, keyOffset)};
}

OrderedLines orderEntries(std::string_view text, RecordEntries records, const Settings& settings,
                          ThreadBudget budget) {
  // A sort entry holds 40-bit offsets: text beyond 1 TiB cannot be ordered,
  // and the run ends as when memory is exhausted (status 255).
  if (text.size() > SortEntry::MaxOffset) exitMemoryExceeded();
  Entries entries = std::move(records.entries);
  if (settings.virusList) dropDosPaths(text, entries);
  if (settings.passwordKeys && !settings.numericKeys) {
    RawVector<std::uint64_t> emptyLines = emptyLineOffsets(entries, budget);
    // The room is given back at once: the prefix rule's arrays come on top
    // of it, where the peak of '-p' lies.
    UsedRoom room = sortAll(entries, text.data(), settings, budget, records.groups);
    discard(budget, room.entries.get(), room.size * sizeof(SortEntry));
    room.entries.reset();
    return orderByPasswordPrefix(text, std::move(entries), emptyLines, settings, budget);
  }
  UsedRoom room = sortAll(entries, text.data(), settings, budget, records.groups);
  std::vector<std::uint64_t> repeats = markRepeats(entries, text.data(), settings, budget);
  OrderedLines lines(std::move(entries), std::move(repeats));
  lines.keepSpare(std::move(room.entries), room.size);
  return lines;
}
}  // namespace vemra32
