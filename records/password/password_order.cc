/*
 * Turns records already sorted by whole key into the '-p' listing. emptyLineOffsets must run on
 * the unsorted entries; after the sort, orderByPasswordPrefix puts those offsets back, has
 * shapeTree work out the chains, and hands entries and shape to listTreeShape. Offsets double as
 * input positions, so they must be right before the shape is made.
 */
#include "records/password/password_order.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "common/tuning.h"
#include "platform/fatal.h"
#include "platform/parallel.h"
#include "records/password/password_keys.h"
#include "records/password/password_listing.h"
#include "records/password/tree_shape.h"

namespace vemra32 {
namespace {

bool isEmptyLine(const SortEntry& entry) { return entry.lineLength() == 0; }

// The empty keys stand together at one end of the sorted entries; where they
// are all empty lines, they take the noted offsets in input order.
void restoreEmptyLines(RawVector<SortEntry>& sorted, const RawVector<std::uint64_t>& emptyLines,
                       bool reverseOrder) {
  if (emptyLines.size() < 2) return;
  auto isEmptyKey = [](const SortEntry& entry) { return entry.keyLength() == 0; };
  SortEntry* first = sorted.data();
  SortEntry* last = sorted.data() + sorted.size();
  if (reverseOrder) {
    // The search runs backwards from the end, and base() turns the reverse iterator into a pointer
    // to the first empty key of the trailing run: for the keys b, a, "", "" that is index 2.
    first = std::find_if_not(std::make_reverse_iterator(last), std::make_reverse_iterator(first),
                             isEmptyKey)
                .base();
  } else {
    last = std::find_if_not(first, last, isEmptyKey);
  }
  // A different count or a line with text means that other records share the empty key; the
  // entries then keep the places the sort gave them.
  if (static_cast<std::size_t>(last - first) != emptyLines.size() ||
      !std::all_of(first, last, isEmptyLine))
    return;
  for (std::size_t i = 0; i < emptyLines.size(); ++i) {
    first[i].place = placeOf(LineRef(emptyLines[i], 0), 0);
  }
}

}  // namespace

RawVector<std::uint64_t> emptyLineOffsets(const RawVector<SortEntry>& entries,
                                          ThreadBudget budget) {
  const std::size_t count = entries.size();
  EvenSplit split{count, count < ParallelThreshold ? 1 : PartsPerThread * budget.threads()};
  // The first callback counts what the second one writes for the same part, so both must apply the
  // same test.
  return concatenateParts<RawVector<std::uint64_t>>(
      budget, split.parts,
      [&](std::size_t part) {
        return static_cast<std::size_t>(std::count_if(
            entries.data() + split.begin(part), entries.data() + split.end(part), isEmptyLine));
      },
      [&](std::size_t part, std::uint64_t* out) {
        for (std::size_t i = split.begin(part); i < split.end(part); ++i) {
          if (isEmptyLine(entries[i])) *out++ = entries[i].offset();
        }
      });
}

OrderedLines orderByPasswordPrefix(std::string_view text, RawVector<SortEntry> sorted,
                                   const RawVector<std::uint64_t>& emptyLines,
                                   const Settings& settings, ThreadBudget budget) {
  // Sorted positions are 32-bit: with 2^32 - 1 records or more the run ends
  // as when memory is exhausted (status 255).
  if (sorted.size() >= PasswordRecordLimit) exitMemoryExceeded();
  restoreEmptyLines(sorted, emptyLines, settings.reverseOrder != 0);
  PasswordKeys keys{text.data(), settings};
  TreeShape shape = shapeTree(sorted, keys, budget);
  return listTreeShape(std::move(sorted), shape, settings, budget);
}

}  // namespace vemra32
