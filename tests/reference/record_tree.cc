/*
 * Builds the reference tree one line at a time: a line is filtered, copied, keyed and then linked
 * where its comparisons lead.
 */
#include "tests/reference/record_tree.h"

#include "records/key_rules.h"
#include "tests/reference/tree_compare.h"

namespace vemra32 {

void RecordTree::insertLine(std::string_view line) {
  if (settings_.virusList && containsDosPath(line)) return;
  // Growing a deque at its end moves no element, so links and views into earlier records stay
  // valid.
  SortRecord& record = records_.emplace_back();
  record.text = texts_.emplace_back(line);
  KeyLocation location = locateKey(record.text, settings_);
  record.key = location.key;
  place(&record, location.passwordKeyLength);
}

void RecordTree::place(SortRecord* record, std::int32_t passwordKeyLength) {
  // Pointing at the link itself lets an empty root and an empty child be filled the same way.
  SortRecord** slot = &root_;
  while (SortRecord* placed = *slot) {
    int order = compareKeys(settings_, record->key, placed->key, passwordKeyLength);
    if (order == 0) {
      placed->chainEnd->nextEqual = record;
      placed->chainEnd = record;
      return;
    }
    slot = order < 0 ? &placed->less : &placed->greater;
  }
  record->chainEnd = record;
  *slot = record;
}

}  // namespace vemra32
