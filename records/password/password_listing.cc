#include "records/password/password_listing.h"

#include <algorithm>
#include <span>
#include <utility>

#include "common/tuning.h"
#include "platform/parallel.h"

namespace vemra32 {
namespace {

// The chain links of the tree records within a range of sorted positions,
// handed out tree record by tree record from the lower or the upper end.
class PendingLinks {
 public:
  PendingLinks(const RawVector<ChainLink>& links, SortedPosition begin, SortedPosition end) {
    auto before = [](const ChainLink& link, SortedPosition at) { return link.treeRecord < at; };
    auto first = std::lower_bound(links.begin(), links.end(), begin, before);
    auto last = std::lower_bound(first, links.end(), end, before);
    pending_ = {first, last};
  }

  // The links of `treeRecord`, the lowest tree record not yet served.
  std::span<const ChainLink> takeLowest(SortedPosition treeRecord) {
    std::size_t taken = 0;
    while (taken < pending_.size() && pending_[taken].treeRecord == treeRecord) ++taken;
    std::span<const ChainLink> links = pending_.first(taken);
    pending_ = pending_.subspan(taken);
    return links;
  }

  // The links of `treeRecord`, the highest tree record not yet served.
  std::span<const ChainLink> takeHighest(SortedPosition treeRecord) {
    std::size_t taken = 0;
    while (taken < pending_.size() &&
           pending_[pending_.size() - 1 - taken].treeRecord == treeRecord)
      ++taken;
    std::span<const ChainLink> links = pending_.last(taken);
    pending_ = pending_.first(pending_.size() - taken);
    return links;
  }

 private:
  std::span<const ChainLink> pending_;
};

class ShapeListing {
 public:
  ShapeListing(const RawVector<PasswordEntry>& sorted, const TreeShape& shape,
               const Settings& settings)
      : sorted_(sorted),
        shape_(shape),
        uniqueOnly_(settings.uniqueOnly != 0),
        reverseOrder_(settings.reverseOrder != 0) {}

  // Calls emit(input position) for every record listed from the tree records
  // at sorted positions [begin, end), in listing order; and comingUp(input
  // position) for the record PrefetchDistance positions further on, so that its
  // line can be fetched early.
  template <class Emit, class ComingUp>
  void listRange(std::size_t begin, std::size_t end, Emit emit, ComingUp comingUp) const {
    PendingLinks links(shape_.links, position(begin), position(end));
    auto isTreeRecord = [&](std::size_t at) {
      return shape_.placements[at] == Placement::TreeRecord;
    };
    if (!reverseOrder_) {
      for (std::size_t at = begin; at < end; ++at) {
        if (at + PrefetchDistance < end) comingUp(sorted_[at + PrefetchDistance].input);
        if (isTreeRecord(at)) listTreeRecord(at, links.takeLowest(position(at)), emit);
      }
    } else {
      for (std::size_t at = end; at-- > begin;) {
        if (at >= begin + PrefetchDistance) comingUp(sorted_[at - PrefetchDistance].input);
        if (isTreeRecord(at)) listTreeRecord(at, links.takeHighest(position(at)), emit);
      }
    }
  }

 private:
  static SortedPosition position(std::size_t at) {
    return SortedPosition{static_cast<std::uint32_t>(at)};
  }

  // The tree record at `at`, then its chain: the records that follow it in
  // sorted order and its links, merged into input order.
  template <class Emit>
  void listTreeRecord(std::size_t at, std::span<const ChainLink> links, Emit emit) const {
    emit(sorted_[at].input);
    if (uniqueOnly_) return;
    std::size_t follower = at + 1;
    auto followersLeft = [&] {
      return follower < sorted_.size() && shape_.placements[follower] == Placement::FollowsOwnKey;
    };
    auto link = links.begin();
    while (followersLeft() && link != links.end()) {
      if (sorted_[follower].input < link->member) {
        emit(sorted_[follower++].input);
      } else {
        emit((link++)->member);
      }
    }
    for (; followersLeft(); ++follower) emit(sorted_[follower].input);
    for (; link != links.end(); ++link) emit(link->member);
  }

  const RawVector<PasswordEntry>& sorted_;
  const TreeShape& shape_;
  bool uniqueOnly_;
  bool reverseOrder_;
};

}  // namespace

LineList listTreeShape(const RawVector<PasswordEntry>& sorted, const TreeShape& shape,
                       const LineList& lines, const Settings& settings, ThreadBudget budget) {
  const std::size_t count = sorted.size();
  EvenSplit split{count, count < ParallelThreshold ? 1 : PartsPerThread * budget.threads()};
  // Part p of the listing: the tree records at [begin, end), in order.
  auto rangeOf = [&](std::size_t part) -> std::pair<std::size_t, std::size_t> {
    if (settings.reverseOrder) return {count - split.end(part), count - split.begin(part)};
    return {split.begin(part), split.end(part)};
  };
  ShapeListing listing(sorted, shape, settings);
  return concatenateParts<LineList>(
      budget, split.parts,
      [&](std::size_t part) {
        std::size_t listed = 0;
        auto [begin, end] = rangeOf(part);
        listing.listRange(
            begin, end, [&](InputPosition) { ++listed; }, [](InputPosition) {});
        return listed;
      },
      [&](std::size_t part, LineRef* out) {
        auto [begin, end] = rangeOf(part);
        listing.listRange(
            begin, end, [&](InputPosition input) { *out++ = lines[input.value]; },
            [&](InputPosition input) { __builtin_prefetch(&lines[input.value]); });
      });
}

}  // namespace vemra32
