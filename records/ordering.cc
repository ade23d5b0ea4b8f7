#include "records/ordering.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "platform/fatal.h"
#include "platform/parallel.h"
#include "platform/raw_vector.h"
#include "platform/try_allocate.h"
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

void dropDosPaths(std::string_view text, RecordBlock& records) {
  std::span<LineRef> lines = records.lines();
  auto kept = std::remove_if(lines.begin(), lines.end(),
                             [text](LineRef line) { return containsDosPath(line.in(text)); });
  auto count = static_cast<std::size_t>(kept - lines.begin());
  // Room for the dropped records' entries would stay resident to the end.
  if (count < records.size()) records = RecordBlock::copyOf(lines.first(count));
}

// Turns the records into their entries in the same memory. Entry i takes the
// room's bytes [16i, 16i + 16) and line i lies at 8 * capacity + 8i, so the
// entries below capacity / 2 overwrite no line, and every later one only
// lines of lower index. The entries are made in rounds, each on all threads,
// that overwrite only lines an earlier round has read.
Entries makeEntries(std::string_view text, RecordBlock records, const Settings& settings,
                    ThreadBudget budget) {
  const std::size_t capacity = records.capacity();
  const std::size_t count = records.size();
  const LineRef* lines = records.data();
  Entries entries = std::move(records.room());
  auto makeRange = [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      LineRef line;
      std::memcpy(&line, lines + i, sizeof line);
      SortEntry entry = entryOf(text, line, settings);
      std::memcpy(entries.data() + i, &entry, sizeof entry);
    }
  };
  for (std::size_t done = 0; done < count;) {
    // Entries [done, end) overwrite only lines below 2 * end - capacity <= done.
    std::size_t end = std::min(count, (done + capacity) / 2);
    if (end - done < Grain) {  // the last few in order, each after its line is read
      makeRange(done, count);
      break;
    }
    parallelRanges(budget, end - done, Grain, [&](std::size_t begin, std::size_t stop) {
      makeRange(done + begin, done + stop);
    });
    done = end;
  }
  entries.resize(count);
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
  const bool reverse = settings.reverseOrder != 0;
  auto sortAllBuckets = [&](const std::vector<std::size_t>& starts) {
    sortByteKeyBuckets(budget, entries.data(), starts, text, reverse);
  };
  if (reverse) {
    return bucketSortWith(budget, entries, ByteKeyLess<true>{text}, HeadBucket<64, true>{},
                          sortAllBuckets);
  }
  bucketSortWith(budget, entries, ByteKeyLess<false>{text}, HeadBucket<64, false>{},
                 sortAllBuckets);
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
      count < ParallelThreshold ? 1 : std::min(repeats.size(), 4 * budget.threads());
  EvenSplit split{repeats.size(), parts};
  parallelTasks(budget, parts, [&](std::size_t part) {
    for (std::size_t word = split.begin(part); word < split.end(part); ++word) markWord(word);
  });
  return repeats;
}

}  // namespace

bool sortsByEntries(const Settings& settings) {
  return !settings.virusList && !(settings.passwordKeys && !settings.numericKeys);
}

SortEntry entryOfKey(std::string_view text, LineRef lineRef, const Settings& settings) {
  std::string_view line = lineRef.in(text);
  std::string_view key = locateKey(line, settings).key;
  auto keyOffset = static_cast<std::uint32_t>(key.data() - line.data());
  std::uint64_t head = settings.numericKeys ? numericHead(parseNumber(key)) : byteHead(key);
  return {head, placeOf(lineRef, keyOffset)};
}

OrderedLines orderLines(std::string_view text, RecordBlock records, const Settings& settings,
                        ThreadBudget budget) {
  // A sort entry holds 40-bit offsets: text beyond 1 TiB cannot be ordered,
  // and the run ends as when memory is exhausted (status 255).
  if (text.size() > SortEntry::MaxOffset) exitMemoryExceeded();
  if (settings.virusList) dropDosPaths(text, records);
  if (settings.passwordKeys && !settings.numericKeys) {
    LineList lines(records.lines().begin(), records.lines().end());
    records = RecordBlock();
    return OrderedLines(orderByPasswordPrefix(text, lines, settings, budget));
  }
  Entries entries;
  if (records.holdsEntries()) {
    entries = std::move(records.room());
    entries.resize(records.size());
  } else {
    entries = makeEntries(text, std::move(records), settings, budget);
  }
  sortAll(entries, text.data(), settings, budget);
  std::vector<std::uint64_t> repeats = markRepeats(entries, text.data(), settings, budget);
  return OrderedLines(std::move(entries), std::move(repeats));
}

}  // namespace vemra32
