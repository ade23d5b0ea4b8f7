// TreeShape says, for records sorted by whole key, what the record tree of
// '-p' would make of each: a tree record, or a member of the chain of which
// tree record. It is worked out by the rule and the search described in
// records/password/password_order.h. The shape owns its arrays; it refers to the
// records by their sorted and input positions only.
#ifndef VEMRA32_RECORDS_PASSWORD_TREE_SHAPE_H_
#define VEMRA32_RECORDS_PASSWORD_TREE_SHAPE_H_

#include <cstdint>

#include "platform/raw_vector.h"
#include "platform/thread_budget.h"
#include "records/password/password_keys.h"
#include "records/sort_entry.h"

namespace vemra32 {

enum class Placement : std::uint8_t {
  // A tree record, listed at the place of its key, followed by its chain.
  TreeRecord,
  // Chained behind the tree record of its own key, which stands first among
  // the records of that key in sorted order, all of which match that key
  // only: listed with its tree record in sorted order.
  FollowsOwnKey,
  // Chained behind the tree record named by a ChainLink.
  Linked,
  // Left to the walk in input order, which makes it a TreeRecord or Linked.
  ToWalk,
};

// A record, at sorted position `member`, chained behind the tree record at
// sorted position `treeRecord`.
struct ChainLink {
  SortedPosition treeRecord;
  SortedPosition member;
};

struct TreeShape {
  RawVector<Placement> placements;  // by sorted position
  // Every Linked record, by the sorted position of its tree record, then in
  // input order.
  RawVector<ChainLink> links;
};

// `sorted`: the entries sorted by whole key, ascending or descending,
// records of equal keys in input order; `keys` reads their keys. Worked out
// on `budget`.
TreeShape shapeTree(const RawVector<SortEntry>& sorted, const PasswordKeys& keys,
                    ThreadBudget budget);

}  // namespace vemra32

#endif  // VEMRA32_RECORDS_PASSWORD_TREE_SHAPE_H_
