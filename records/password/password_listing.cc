#include "records/password/password_listing.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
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
// its links, [firstLink, endLink) of TreeShape::links, and the end of its
// span among all sorted entries: the first place after it that holds neither
// a follower nor a Linked entry.
struct Splice {
  std::size_t at;
  std::size_t followers;
  std::size_t firstLink;
  std::size_t endLink;
  std::size_t spanEnd;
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
    std::size_t at = treeRecord + 1;
    for (; at < placements.size(); ++at) {
      const Placement placement = placements[at];
      if (placement == Placement::FollowsOwnKey) {
        ++followers;
      } else if (placement != Placement::Linked) {
        break;
      }
    }
    splices.push_back({treeRecord, followers, first, end, at});
  }
  return splices;
}

// Sorted places [begin, end) that hold as many Linked entries as the
// splices [firstSplice, endSplice) take links, and the whole spans of those
// splices: the chains are made within it, and the entries outside all
// windows stay where they are.
struct Window {
  std::size_t begin;
  std::size_t end;
  std::size_t firstSplice;
  std::size_t endSplice;
};

// The smallest windows, in sorted order: a window closes where as many links
// have been taken as Linked entries dropped, and no span is open.
std::vector<Window> windowsOf(const Placements& placements, const std::vector<Splice>& splices) {
  const std::size_t count = placements.size();
  std::vector<Window> windows;
  std::size_t linked = placements.findLinked(0, true);
  std::size_t splice = 0;
  std::ptrdiff_t shift = 0;    // links taken less Linked entries dropped
  std::size_t reach = 0;       // the end of what the open window holds
  std::optional<Window> open;  // its end is set when it closes
  auto nextSpliceAt = [&] { return splice < splices.size() ? splices[splice].at : count; };
  while (linked < count || splice < splices.size()) {
    const bool spliceFirst = nextSpliceAt() < linked;
    const std::size_t at = spliceFirst ? nextSpliceAt() : linked;
    if (!open) open = Window{at, at, splice, splice};
    if (spliceFirst) {
      shift += static_cast<std::ptrdiff_t>(splices[splice].endLink - splices[splice].firstLink);
      reach = std::max(reach, splices[splice].spanEnd);
      ++splice;
    } else {
      --shift;
      reach = std::max(reach, at + 1);
      linked = placements.findLinked(at + 1, true);
    }
    if (shift == 0 && reach <= std::min(linked, nextSpliceAt())) {
      open->end = reach;
      open->endSplice = splice;
      windows.push_back(*open);
      open.reset();
    }
  }
  return windows;
}

// Drops the window's Linked entries from their sorted places, keeping the
// others in order at the window's front, a run at a time, and moves the
// splices' places with them; returns where the kept ones end.
std::size_t keepUnlinked(SortEntry* entries, const Placements& placements, const Window& window,
                         std::span<Splice> splices) {
  std::size_t kept = window.begin;
  auto splice = splices.begin();
  for (std::size_t at = placements.findLinked(window.begin, false); at < window.end;) {
    const std::size_t runEnd = std::min(window.end, placements.findLinked(at, true));
    for (; splice != splices.end() && splice->at < runEnd; ++splice) splice->at -= at - kept;
    std::memmove(entries + kept, entries + at, (runEnd - at) * sizeof(SortEntry));
    kept += runEnd - at;
    at = placements.findLinked(runEnd, false);
  }
  return kept;
}

// Makes the chains of one window in place: its unlinked entries are packed
// at its front, then it is filled in from the back, splice by splice: the
// entries after a splice's chain move up as one block, and its followers
// merge with its links (set aside in `linked`) in place.
void moveWindow(SortEntry* entries, const SortEntry* linked, const Placements& placements,
                const Window& window, std::span<Splice> splices) {
  std::size_t end = keepUnlinked(entries, placements, window, splices);
  std::size_t out = window.end;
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

// Moves every Linked entry behind its tree record, where its chain takes it
// in input order, window by window, the windows in parallel: the Linked
// entries are all set aside first, so that a window may take links that
// another one drops.
void moveLinksToTheirChains(RawVector<SortEntry>& sorted, const TreeShape& shape,
                            ThreadBudget budget) {
  const RawVector<ChainLink>& links = shape.links;
  RawVector<SortEntry> linked(links.size());
  parallelRanges(budget, links.size(), RangeGrain, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) linked[i] = sorted[links[i].member.value];
  });
  std::vector<Splice> splices = splicesOf(shape);
  const std::vector<Window> windows = windowsOf(shape.placements, splices);
  parallelTasks(budget, windows.size(), [&](std::size_t w) {
    const Window& window = windows[w];
    moveWindow(
        sorted.data(), linked.data(), shape.placements, window,
        std::span(splices).subspan(window.firstSplice, window.endSplice - window.firstSplice));
  });
}

}  // namespace

OrderedLines listTreeShape(RawVector<SortEntry> sorted, const TreeShape& shape,
                           const Settings& settings, ThreadBudget budget) {
  if (settings.uniqueOnly) {
    std::vector<std::uint64_t> skipped = skipChains(shape, budget);
    return OrderedLines(std::move(sorted), std::move(skipped));
  }
  if (!shape.links.empty()) moveLinksToTheirChains(sorted, shape, budget);
  return OrderedLines(std::move(sorted), {});
}

}  // namespace vemra32
