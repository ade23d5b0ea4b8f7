#include "records/ordering.h"

#include <algorithm>

#include "platform/fatal.h"
#include "platform/parallel.h"
#include "records/key_rules.h"
#include "records/password_order.h"
#include "records/sort_entry.h"

namespace vemra32 {
namespace {

constexpr std::size_t Grain = 4096;

void dropDosPaths(std::string_view text, std::vector<LineRef>& lines) {
  std::erase_if(lines, [text](LineRef line) { return containsDosPath(line.in(text)); });
}

std::vector<SortEntry> makeEntries(std::string_view text, const std::vector<LineRef>& lines,
                                   const Settings& settings) {
  std::vector<SortEntry> entries(lines.size());
  parallelRanges(lines.size(), Grain, [&](std::size_t begin, std::size_t end) {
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

template <class Less>
void sortEntries(std::vector<SortEntry>& entries, Less less) {
  parallelSort(entries.begin(), entries.end(), less);
}

void sortAll(std::vector<SortEntry>& entries, const char* text, const Settings& settings) {
  if (settings.numericKeys) {
    if (settings.reverseOrder) return sortEntries(entries, NumericKeyLess<true>{});
    return sortEntries(entries, NumericKeyLess<false>{});
  }
  if (settings.reverseOrder) return sortEntries(entries, ByteKeyLess<true>{text});
  sortEntries(entries, ByteKeyLess<false>{text});
}

bool sameKey(const SortEntry& a, const SortEntry& b, const char* text, bool numeric) {
  return a.head == b.head && (numeric || compareTails(a, b, text) == 0);
}

// Writes the sorted entries back into `lines` as the lines to list.
void listSorted(const std::vector<SortEntry>& entries, const char* text, const Settings& settings,
                std::vector<LineRef>& lines) {
  lines.clear();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (settings.uniqueOnly && i != 0 &&
        sameKey(entries[i - 1], entries[i], text, settings.numericKeys != 0)) {
      continue;
    }
    lines.push_back(entries[i].line());
  }
}

}  // namespace

std::vector<LineRef> orderLines(std::string_view text, std::vector<LineRef> lines,
                                const Settings& settings) {
  if (text.size() > SortEntry::MaxOffset) exitMemoryExceeded();
  if (settings.virusList) dropDosPaths(text, lines);
  if (settings.passwordKeys && !settings.numericKeys) {
    return orderByPasswordPrefix(text, std::move(lines), settings);
  }
  std::vector<SortEntry> entries = makeEntries(text, lines, settings);
  sortAll(entries, text.data(), settings);
  listSorted(entries, text.data(), settings, lines);
  return lines;
}

}  // namespace vemra32
