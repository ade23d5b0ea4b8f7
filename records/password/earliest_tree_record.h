// EarliestTreeRecord answers, while records are placed in input order, which
// tree record within a range of sorted positions was placed first. It is a
// tree of minima over blocks of EarliestBlockPositions sorted positions:
// a leaf holds the earliest input position of the tree records of its block,
// and the positions of a block that a range covers only in part are asked
// one by one. It owns its nodes (eight bytes a node, two nodes a block).
#ifndef VEMRA32_RECORDS_PASSWORD_EARLIEST_TREE_RECORD_H_
#define VEMRA32_RECORDS_PASSWORD_EARLIEST_TREE_RECORD_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "common/tuning.h"
#include "platform/parallel.h"
#include "platform/raw_vector.h"
#include "records/password/password_keys.h"

namespace vemra32 {

struct TreeRecordAt {
  InputPosition input;
  SortedPosition at;
};

// TreeRecordOf: std::optional<InputPosition>(SortedPosition), the tree
// record at a position if any, which must stay true to the additions.
template <class TreeRecordOf>
class EarliestTreeRecord {
 public:
  // Over `count` positions (at least one). Built on `budget`.
  EarliestTreeRecord(std::size_t count, TreeRecordOf treeRecordAt, ThreadBudget budget)
      : count_(count),
        blocks_((count + Block - 1) / Block),
        treeRecordAt_(treeRecordAt),
        nodes_(2 * blocks_) {
    // Split by positions, not blocks, as a block holds many positions.
    const EvenSplit split{blocks_, count < ParallelThreshold
                                       ? 1
                                       : std::min(blocks_, PartsPerThread * budget.threads())};
    parallelTasks(budget, split.parts, [&](std::size_t part) {
      for (std::size_t b = split.begin(part); b < split.end(part); ++b)
        nodes_[blocks_ + b] = scan(b * Block, blockEnd(b)).value;
    });
    for (std::size_t node = blocks_; node-- > 1;) {
      nodes_[node] = std::min(nodes_[2 * node], nodes_[2 * node + 1]);
    }
  }

  // The first placed of the tree records at positions [first, end).
  std::optional<TreeRecordAt> earliestIn(SortedPosition first, SortedPosition end) const {
    std::size_t low = first.value;
    std::size_t high = end.value;
    if (low / Block == (high - 1) / Block) return found(scan(low, high));
    std::size_t lowBlock = (low + Block - 1) / Block;
    std::size_t highBlock = high / Block;
    Best best = scan(low, lowBlock * Block);
    best = better(best, scan(highBlock * Block, high));
    std::uint64_t inBlocks = Empty;
    std::size_t bestNode = 0;
    for (std::size_t l = blocks_ + lowBlock, h = blocks_ + highBlock; l < h; l >>= 1, h >>= 1) {
      if ((l & 1) != 0) consider(l++, inBlocks, bestNode);
      if ((h & 1) != 0) consider(--h, inBlocks, bestNode);
    }
    if (inBlocks < best.value) {
      while (bestNode < blocks_)
        bestNode = nodes_[2 * bestNode] == inBlocks ? 2 * bestNode : 2 * bestNode + 1;
      std::size_t b = bestNode - blocks_;
      best = scan(b * Block, blockEnd(b));
    }
    return found(best);
  }

  // Records a new tree record at a position that held none; treeRecordAt
  // gives it from now on.
  void add(TreeRecordAt record) {
    std::uint64_t value = record.input.value;
    for (std::size_t node = blocks_ + record.at.value / Block; node >= 1 && value < nodes_[node];
         node >>= 1) {
      nodes_[node] = value;
    }
  }

 private:
  static constexpr std::size_t Block = EarliestBlockPositions;
  static constexpr std::uint64_t Empty = UINT64_MAX;  // no tree record below the node

  struct Best {
    std::uint64_t value = Empty;
    std::size_t at = 0;
  };

  std::size_t blockEnd(std::size_t block) const { return std::min(count_, (block + 1) * Block); }

  Best scan(std::size_t begin, std::size_t end) const {
    Best best;
    for (std::size_t at = begin; at < end; ++at) {
      std::optional<InputPosition> record =
          treeRecordAt_(SortedPosition{static_cast<std::uint32_t>(at)});
      if (record && record->value < best.value) best = {record->value, at};
    }
    return best;
  }

  static Best better(Best a, Best b) { return b.value < a.value ? b : a; }

  void consider(std::size_t node, std::uint64_t& best, std::size_t& bestNode) const {
    if (nodes_[node] < best) {
      best = nodes_[node];
      bestNode = node;
    }
  }

  static std::optional<TreeRecordAt> found(Best best) {
    if (best.value == Empty) return std::nullopt;
    return TreeRecordAt{InputPosition{best.value},
                        SortedPosition{static_cast<std::uint32_t>(best.at)}};
  }

  std::size_t count_;
  std::size_t blocks_;
  TreeRecordOf treeRecordAt_;
  RawVector<std::uint64_t> nodes_;  // node v holds the minimum of 2v and 2v + 1
};

}  // namespace vemra32

#endif  // VEMRA32_RECORDS_PASSWORD_EARLIEST_TREE_RECORD_H_
