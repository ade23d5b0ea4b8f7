// RecordEntries holds the sort entries of a text's records as decoding makes
// them: in input order, or grouped by the first byte of their keys, in input
// order within a group. It owns its arrays; the entries point into the text,
// which must outlive them.
#ifndef VEMRA32_RECORDS_RECORD_ENTRIES_H_
#define VEMRA32_RECORDS_RECORD_ENTRIES_H_

#include <cstddef>
#include <vector>

#include "platform/raw_vector.h"
#include "records/sort_entry.h"

namespace vemra32 {

struct RecordEntries {
  RawVector<SortEntry> entries;
  // Empty where the entries are in input order. Otherwise FirstKeyByteGroups
  // + 1 bounds: group g (see byteOfFirstKeyByteGroup) holds entries [groups[g],
  // groups[g + 1]).
  std::vector<std::size_t> groups;
};

}  // namespace vemra32

#endif  // VEMRA32_RECORDS_RECORD_ENTRIES_H_
