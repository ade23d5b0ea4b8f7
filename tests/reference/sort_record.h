// SortRecord is one accepted line in the record tree: its own copy of the
// line, the key inside that copy, and the links that place it.
#ifndef VEMRA32_TESTS_REFERENCE_SORT_RECORD_H_
#define VEMRA32_TESTS_REFERENCE_SORT_RECORD_H_

#include <string_view>

namespace vemra32 {

struct SortRecord {
  SortRecord* less = nullptr;       // subtree of keys that compared smaller
  SortRecord* greater = nullptr;    // subtree of keys that compared greater
  SortRecord* nextEqual = nullptr;  // next record of the same key, later in the input
  std::string_view text;            // the record's own copy of the line
  std::string_view key;             // a suffix of `text`
  // Only on a record that entered the tree: the last record of its chain
  // (itself while the chain is empty), so that appending costs no walk.
  SortRecord* chainEnd = nullptr;
};

}  // namespace vemra32

#endif  // VEMRA32_TESTS_REFERENCE_SORT_RECORD_H_
