// OrderedLines is what ordering hands to writing: the records to write, in
// the order to write them. It owns its storage; the lines it names are bytes
// of the text that was ordered, which must outlive it. Callers see only the
// count and the line at each step, so what it keeps inside may change.
#ifndef VEMRA32_RECORDS_ORDERED_LINES_H_
#define VEMRA32_RECORDS_ORDERED_LINES_H_

#include <cstddef>
#include <utility>

#include "common/line_ref.h"

namespace vemra32 {

class OrderedLines {
 public:
  OrderedLines() = default;
  explicit OrderedLines(LineList lines) : lines_(std::move(lines)) {}

  std::size_t size() const { return lines_.size(); }
  // The line written at `step`; step < size().
  LineRef operator[](std::size_t step) const { return lines_[step]; }

 private:
  LineList lines_;
};

}  // namespace vemra32

#endif  // VEMRA32_RECORDS_ORDERED_LINES_H_
