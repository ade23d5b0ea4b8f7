// LineList holds the records of a text as LineRefs, in input order or in
// the order they are written; it owns its array, the text stays elsewhere.
#ifndef VEMRA32_RECORDS_LINE_LIST_H_
#define VEMRA32_RECORDS_LINE_LIST_H_

#include "common/line_ref.h"
#include "platform/raw_vector.h"

namespace vemra32 {

using LineList = RawVector<LineRef>;

}  // namespace vemra32

#endif  // VEMRA32_RECORDS_LINE_LIST_H_
