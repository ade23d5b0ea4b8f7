// The listing of the record tree: the reference for the program's output.
// Writes every record to the output stream in tree order, each line followed
// by CR LF and indented by two spaces in virus-list mode, exactly as stored.
#ifndef VEMRA32_TESTS_REFERENCE_TREE_LISTING_H_
#define VEMRA32_TESTS_REFERENCE_TREE_LISTING_H_

#include "common/settings.h"
#include "listing/output_stream.h"
#include "tests/reference/sort_record.h"

namespace vemra32 {

// Walks the record tree in order (mirrored with reverseOrder), writing each
// record and then, unless uniqueOnly, the records chained behind it. Needs no
// recursion, so any depth works. A null root writes nothing.
void listRecords(const SortRecord* root, const Settings& settings, OutputStream& out);

}  // namespace vemra32

#endif  // VEMRA32_TESTS_REFERENCE_TREE_LISTING_H_
