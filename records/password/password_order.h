// The listing order of '-p' without '-n', worked out without building the
// record tree.
//
// The tree places a record R with the prefix comparison: at every record P
// on its way it compares R's key with P's key, both cut to R's cut length
// (its password field's length; see PasswordKeys::cutLength). The length
// comes from R, so this is no total order, but the tree's result follows a
// rule:
//
//   R joins the chain of the earliest tree record whose key agrees with R's
//   key when both are cut to R's cut length; when there is none, R becomes a
//   tree record itself, at the place of its whole key.
//
// Why: where the cut keys differ, they differ within the cut, so the walk
// turns as whole keys would turn it; the tree records are therefore a binary
// search tree by whole key (their keys are distinct, as a record whose key
// equals a tree record's agrees with it at every cut). The keys that agree
// with R's cut key are a run of neighbours in whole-key order, and R's own
// key lies in that run. Every tree record outside the run sends R towards the
// whole run, so R's walk reaches the first tree record placed in the run,
// which stands above all others of the run, before any other record of the
// run; there R joins its chain. A run without tree records lets R walk to an
// empty place, among the tree records in whole-key order. The listing writes
// the tree records in whole-key order, each followed by its chain in input
// order.
//
// How: the records are sorted by whole key, in the order of the listing,
// records of equal keys in input order, by the byte-key sort that every other
// byte order uses. A record whose cut key agrees with no key but its own
// needs no search when all records of its key are such: the first of them is
// a tree record, the others chain behind it in sorted order (TreeShape). Only
// the rest are walked in input order, over the earliest tree record of each
// run (EarliestTreeRecord); in password files those are the records with
// empty, one-byte or shared fields. The chain members found by the walk are
// then moved behind their tree records, in place (listTreeShape).
#ifndef VEMRA32_RECORDS_PASSWORD_PASSWORD_ORDER_H_
#define VEMRA32_RECORDS_PASSWORD_PASSWORD_ORDER_H_

#include <cstdint>
#include <string_view>

#include "common/settings.h"
#include "platform/raw_vector.h"
#include "platform/thread_budget.h"
#include "records/ordered_lines.h"
#include "records/sort_entry.h"

namespace vemra32 {

// The byte-key sort may leave equal keys that are their whole lines in any
// order and name them all by the first one's line; of '-p' keys only those of
// empty lines are. Their offsets, noted in input order before the sort, give
// them back their places (and so their input positions) after it.
RawVector<std::uint64_t> emptyLineOffsets(const RawVector<SortEntry>& entries, ThreadBudget budget);

// For settings with passwordKeys and without numericKeys: `sorted` holds the
// entries the records of `text` made under `settings`, after the virus-list
// filter, sorted by byte key (descending with reverseOrder), and
// `emptyLines` the offsets emptyLineOffsets gave before the sort. Returns
// them in the order of the record tree's listing. With PasswordRecordLimit
// records or more the run ends with status 255.
OrderedLines orderByPasswordPrefix(std::string_view text, RawVector<SortEntry> sorted,
                                   const RawVector<std::uint64_t>& emptyLines,
                                   const Settings& settings, ThreadBudget budget);

}  // namespace vemra32

#endif  // VEMRA32_RECORDS_PASSWORD_PASSWORD_ORDER_H_
