#include "records/password/password_listing.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "common/tuning.h"
#include "platform/parallel.h"

namespace vemra32 {
namespace {

// With uniqueOnly: every step but the tree records is skipped (bit i % 64 of
// word i / 64).
std::vector<std::uint64_t> skipChains(const TreeShape& shape, ThreadBudget budget) {
  const std::size_t count = shape.placements.size();
  std::vector<std::uint64_t> skipped((count + 63) / 64);
  std::size_t parts =
      count < ParallelThreshold ? 1 : std::min(skipped.size(), PartsPerThread * budget.threads());
  EvenSplit split{skipped.size(), parts};
  parallelTasks(budget, parts, [&](std::size_t part) {
    for (std::size_t word = split.begin(part); word < split.end(part); ++word) {
      std::uint64_t bits = 0;
      for (std::size_t i = 64 * word; i < std::min(count, 64 * word + 64); ++i) {
        if (shape.placements[i] != Placement::TreeRecord) bits |= std::uint64_t{1} << (i % 64);
      }
      skipped[word] = bits;
    }
  });
  return skipped;
}

// A tree record that Linked records chain behind: where it stands once the
// Linked entries are dropped, how many FollowsOwnKey entries follow it there,
// and its links, [firstLink, endLink) of TreeShape::links.
struct Splice {
  std::size_t at;
  std::size_t followers;
  std::size_t firstLink;
  std::size_t endLink;
};

// The splices of `shape`, in sorted order, with their places still those
// among all sorted entries.
std::vector<Splice> splicesOf(const TreeShape& shape) {
  const RawVector<ChainLink>& links = shape.links;
  const Placements& placements = shape.placements;
  std::vector<Splice> splices;
  for (std::size_t first = 0, end = 0; first < links.size(); first = end) {
    const std::uint32_t treeRecord = links[first].treeRecord.value;
    end = first;
    while (end < links.size() && links[end].treeRecord.value == treeRecord) ++end;
    std::size_t followers = 0;
    for (std::size_t at = treeRecord + 1; at < placements.size(); ++at) {
      const Placement placement = placements[at];
      if (placement == Placement::FollowsOwnKey) {
        ++followers;
      } else if (placement != Placement::Linked) {
        break;
      }
    }
    splices.push_back({treeRecord, followers, first, end});
  }
  return splices;
}

// Drops the Linked entries from their sorted places, keeping the others in
// order at the front, a run at a time, and moves the splices' places with
// them; returns how many are kept.
std::size_t keepUnlinked(RawVector<SortEntry>& sorted, const Placements& placements,
                         std::vector<Splice>& splices) {
  std::size_t kept = 0;
  auto splice = splices.begin();
  for (std::size_t at = placements.findLinked(0, false); at < sorted.size();) {
    const std::size_t runEnd = placements.findLinked(at, true);
    for (; splice != splices.end() && splice->at < runEnd; ++splice) splice->at -= at - kept;
    std::memmove(sorted.data() + kept, sorted.data() + at, (runEnd - at) * sizeof(SortEntry));
    kept += runEnd - at;
    at = placements.findLinked(runEnd, false);
  }
  return kept;
}

// Moves every Linked entry behind its tree record, where its chain takes it
// in input order: the unlinked entries are packed at the front, then filled
// in from the back, splice by splice: the entries after a splice's chain
// move up as one block, and its followers merge with its links (set aside
// first) in place.
void moveLinksToTheirChains(RawVector<SortEntry>& sorted, const TreeShape& shape) {
  const RawVector<ChainLink>& links = shape.links;
  RawVector<SortEntry> linked(links.size());
  for (std::size_t i = 0; i < links.size(); ++i) linked[i] = sorted[links[i].member.value];
  std::vector<Splice> splices = splicesOf(shape);
  std::size_t end = keepUnlinked(sorted, shape.placements, splices);
  std::size_t out = sorted.size();
  SortEntry* entries = sorted.data();
  for (auto splice = splices.rbegin(); splice != splices.rend(); ++splice) {
    const std::size_t chainBegin = splice->at + 1;
    std::size_t follower = chainBegin + splice->followers;
    out -= end - follower;
    std::memmove(entries + out, entries + follower, (end - follower) * sizeof(SortEntry));
    std::size_t link = splice->endLink;
    while (follower > chainBegin && link > splice->firstLink) {
      if (entries[follower - 1].offset() > linked[link - 1].offset()) {
        entries[--out] = entries[--follower];
      } else {
        entries[--out] = linked[--link];
      }
    }
    while (follower > chainBegin) entries[--out] = entries[--follower];
    while (link > splice->firstLink) entries[--out] = linked[--link];
    entries[--out] = entries[splice->at];
    end = splice->at;
  }
}

}  // namespace

OrderedLines listTreeShape(RawVector<SortEntry> sorted, const TreeShape& shape,
                           const Settings& settings, ThreadBudget budget) {
  if (settings.uniqueOnly) {
    std::vector<std::uint64_t> skipped = skipChains(shape, budget);
    return OrderedLines(std::move(sorted), std::move(skipped));
  }
  if (!shape.links.empty()) moveLinksToTheirChains(sorted, shape);
  return OrderedLines(std::move(sorted), {});
}

}  // namespace vemra32
