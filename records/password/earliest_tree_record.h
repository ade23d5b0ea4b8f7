// EarliestTreeRecord answers, while records are placed in input order, which
// tree record within a range of sorted positions was placed first: a tree of
// minima over the sorted positions, whose leaf at a position holds the input
// position of the tree record standing there, if any. It owns its nodes (four
// bytes a node, two nodes a position).
#ifndef VEMRA32_RECORDS_PASSWORD_EARLIEST_TREE_RECORD_H_
#define VEMRA32_RECORDS_PASSWORD_EARLIEST_TREE_RECORD_H_

#include <cstddef>
#include <cstdint>
#include <optional>

#include "common/tuning.h"
#include "platform/parallel.h"
#include "platform/raw_vector.h"
#include "records/password/password_entry.h"

namespace vemra32 {

struct TreeRecordAt {
  InputPosition input;
  SortedPosition at;
};

class EarliestTreeRecord {
 public:
  // Over `count` positions (at least one); the tree record at position s,
  // if any, is treeRecordAt(s), a std::optional<InputPosition>. Built on
  // `budget`.
  template <class TreeRecordOf>
  EarliestTreeRecord(std::size_t count, TreeRecordOf treeRecordAt, ThreadBudget budget)
      : count_(count), nodes_(2 * count) {
    parallelRanges(budget, count, RangeGrain, [&](std::size_t begin, std::size_t end) {
      for (std::size_t s = begin; s < end; ++s) {
        std::optional<InputPosition> record =
            treeRecordAt(SortedPosition{static_cast<std::uint32_t>(s)});
        nodes_[count_ + s] = record ? record->value : Empty;
      }
    });
    buildInnerNodes(budget);
  }

  // The first placed of the tree records at positions [first, end).
  std::optional<TreeRecordAt> earliestIn(SortedPosition first, SortedPosition end) const;

  // Records a new tree record at a position that held none.
  void add(TreeRecordAt record);

 private:
  static constexpr std::uint32_t Empty = UINT32_MAX;  // no tree record below the node

  void buildInnerNodes(ThreadBudget budget);

  std::size_t count_;
  RawVector<std::uint32_t> nodes_;  // node v holds the minimum of 2v and 2v + 1
};

}  // namespace vemra32

#endif  // VEMRA32_RECORDS_PASSWORD_EARLIEST_TREE_RECORD_H_
