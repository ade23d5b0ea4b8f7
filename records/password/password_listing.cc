#include "records/password/password_listing.h"

#include <algorithm>
#include <cstdint>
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

// Drops the Linked entries from their sorted places, keeping the others in
// order at the front; returns how many are kept.
std::size_t keepUnlinked(RawVector<SortEntry>& sorted, const TreeShape& shape) {
  std::size_t kept = 0;
  for (std::size_t at = 0; at < sorted.size(); ++at) {
    if (shape.placements[at] != Placement::Linked) sorted[kept++] = sorted[at];
  }
  return kept;
}

// Moves every Linked entry behind its tree record, where its chain takes it
// in input order: the unlinked entries are packed at the front, then the
// chains are filled in from the back, tree record by tree record, merging
// the followers in place with the links set aside.
void moveLinksToTheirChains(RawVector<SortEntry>& sorted, const TreeShape& shape) {
  const RawVector<ChainLink>& links = shape.links;
  RawVector<SortEntry> linked(links.size());
  for (std::size_t i = 0; i < links.size(); ++i) linked[i] = sorted[links[i].member.value];
  std::size_t kept = keepUnlinked(sorted, shape);
  std::size_t out = sorted.size();
  std::size_t link = links.size();
  std::size_t followers = 0;
  for (std::size_t at = sorted.size(); at-- > 0;) {
    if (shape.placements[at] == Placement::Linked) continue;
    if (shape.placements[at] == Placement::FollowsOwnKey) {
      ++followers;
      continue;
    }
    const std::size_t chainBegin = kept - followers;
    std::size_t linkBegin = link;
    while (linkBegin > 0 && links[linkBegin - 1].treeRecord.value == at) --linkBegin;
    std::size_t follower = kept;
    while (follower > chainBegin && link > linkBegin) {
      if (sorted[follower - 1].offset() > linked[link - 1].offset()) {
        sorted[--out] = sorted[--follower];
      } else {
        sorted[--out] = linked[--link];
      }
    }
    while (follower > chainBegin) sorted[--out] = sorted[--follower];
    while (link > linkBegin) sorted[--out] = linked[--link];
    sorted[--out] = sorted[chainBegin - 1];
    kept = chainBegin - 1;
    followers = 0;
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
