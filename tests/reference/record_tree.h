// RecordTree is the unbalanced binary search tree that defines the order of
// the listing: every record walks down from the root and hangs where its walk
// ends, or joins the chain of the first record whose key compares equal. It is
// the reference model of the order; it costs O(n^2) on sorted input and is
// meant for checking, not for large inputs.
//
// The tree owns its records and their text copies; views handed out stay valid
// while the tree lives. The Settings must outlive the tree.
#ifndef VEMRA32_TESTS_REFERENCE_RECORD_TREE_H_
#define VEMRA32_TESTS_REFERENCE_RECORD_TREE_H_

#include <deque>
#include <string>
#include <string_view>

#include "common/settings.h"
#include "tests/reference/sort_record.h"

namespace vemra32 {

class RecordTree {
 public:
  explicit RecordTree(const Settings& settings) : settings_(settings) {}
  RecordTree(const RecordTree&) = delete;
  RecordTree& operator=(const RecordTree&) = delete;

  // Makes a record from `line` (copied) and places it, or drops the line in
  // virus-list mode when it names a DOS path.
  void insertLine(std::string_view line);

  const SortRecord* root() const { return root_; }

 private:
  void place(SortRecord* record, std::int32_t passwordKeyLength);

  const Settings& settings_;
  SortRecord* root_ = nullptr;
  std::deque<SortRecord> records_;
  std::deque<std::string> texts_;
};

}  // namespace vemra32

#endif  // VEMRA32_TESTS_REFERENCE_RECORD_TREE_H_
