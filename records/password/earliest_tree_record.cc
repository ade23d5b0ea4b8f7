/*
 * Keeps a binary tree of minima in one array: leaves start at count_, and a node's parent is at
 * half its index. buildInnerNodes needs the leaves set beforehand and fills the nodes above them.
 * From then on add lowers the minima along one path upwards, which earliestIn relies on to answer
 * from a few nodes.
 */
#include "records/password/earliest_tree_record.h"

#include <algorithm>

#include "common/tuning.h"

namespace vemra32 {

void EarliestTreeRecord::buildInnerNodes(ThreadBudget budget) {
  // Round by round, the nodes whose children are all known already.
  for (std::size_t high = count_; high > 1;) {
    // Children of these nodes start at 2 * low >= high, so no task reads what its own round
    // writes. With count_ 6 the rounds are 3 to 5, 2, 1.
    std::size_t low = (high + 1) / 2;
    parallelRanges(budget, high - low, RangeGrain, [&](std::size_t begin, std::size_t end) {
      for (std::size_t node = low + begin; node < low + end; ++node) {
        nodes_[node] = std::min(nodes_[2 * node], nodes_[2 * node + 1]);
      }
    });
    high = low;
  }
}

std::optional<TreeRecordAt> EarliestTreeRecord::earliestIn(SortedPosition first,
                                                           SortedPosition end) const {
  std::uint32_t best = Empty;
  std::size_t bestNode = 0;
  auto consider = [&](std::size_t node) {
    if (nodes_[node] < best) {
      best = nodes_[node];
      bestNode = node;
    }
  };
  for (std::size_t low = count_ + first.value, high = count_ + end.value; low < high;
       low >>= 1, high >>= 1) {
    if ((low & 1) != 0) consider(low++);
    if ((high & 1) != 0) consider(--high);
  }
  if (best == Empty) return std::nullopt;
  std::size_t node = bestNode;
  while (node < count_) node = nodes_[2 * node] == best ? 2 * node : 2 * node + 1;
  return TreeRecordAt{InputPosition{best},
                      SortedPosition{static_cast<std::uint32_t>(node - count_)}};
}

void EarliestTreeRecord::add(TreeRecordAt record) {
  std::uint32_t value = record.input.value;
  // Stops at the first node not above value, as its ancestors are no larger.
  for (std::size_t node = count_ + record.at.value; node >= 1 && value < nodes_[node]; node >>= 1) {
    nodes_[node] = value;
  }
}

}  // namespace vemra32
