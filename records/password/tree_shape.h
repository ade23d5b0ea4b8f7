// TreeShape says, for records sorted by whole key, what the record tree of
// '-p' would make of each: a tree record, or a member of the chain of which
// tree record. It is worked out by the rule and the search described in
// records/password/password_order.h. The shape owns its arrays; it refers to the
// records by their sorted and input positions only.
#ifndef VEMRA32_RECORDS_PASSWORD_TREE_SHAPE_H_
#define VEMRA32_RECORDS_PASSWORD_TREE_SHAPE_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/raw_vector.h"
#include "platform/thread_budget.h"
#include "records/password/password_keys.h"
#include "records/sort_entry.h"

namespace vemra32 {

enum class Placement : std::uint8_t {
  // A tree record, listed at the place of its key, followed by its chain.
  TreeRecord = 0,
  // Chained behind the tree record of its own key, which stands first among
  // the records of that key in sorted order, all of which match that key
  // only: listed with its tree record in sorted order.
  FollowsOwnKey,
  // Chained behind the tree record named by a ChainLink.
  Linked,
  // Left to the walk in input order, which makes it a TreeRecord or Linked.
  ToWalk = 3,
};

// The placements of all sorted positions, two bits each. Every position
// starts as a TreeRecord. REQUIRES: positions < the count made with.
class Placements {
 public:
  Placements() = default;
  explicit Placements(std::size_t count) : bytes_((count + 3) / 4, 0), count_(count) {}

  std::size_t size() const { return count_; }
  Placement operator[](std::size_t at) const {
    return static_cast<Placement>(bytes_[at / 4] >> shift(at) & 3);
  }
  void set(std::size_t at, Placement placement) {
    std::uint8_t& byte = bytes_[at / 4];
    byte = static_cast<std::uint8_t>((byte & ~(3u << shift(at))) | code(placement) << shift(at));
  }
  // The first position from `from` on that is Linked (with `linked`) or
  // is not (without); size() where there is none.
  std::size_t findLinked(std::size_t from, bool linked) const;
  // As set, for a position still a TreeRecord, where other threads may set
  // the other positions of its byte at the same time.
  void setFirst(std::size_t at, Placement placement) {
    std::atomic_ref<std::uint8_t>(bytes_[at / 4])
        .fetch_or(static_cast<std::uint8_t>(code(placement) << shift(at)),
                  std::memory_order_relaxed);
  }

 private:
  static unsigned shift(std::size_t at) { return static_cast<unsigned>(at % 4) * 2; }
  static unsigned code(Placement placement) { return static_cast<unsigned>(placement); }

  std::vector<std::uint8_t> bytes_;
  std::size_t count_ = 0;
};

// A record, at sorted position `member`, chained behind the tree record at
// sorted position `treeRecord`.
struct ChainLink {
  SortedPosition treeRecord;
  SortedPosition member;
};

struct TreeShape {
  Placements placements;  // by sorted position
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
