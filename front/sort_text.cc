#include "front/sort_text.h"

#include <cerrno>
#include <optional>
#include <string_view>
#include <utility>

#include "input/decode_records.h"
#include "listing/list_records.h"
#include "platform/prefault.h"
#include "records/ordering.h"

namespace vemra32 {
namespace {

// The records of `data[0, size)` in the order to write them, and the part of
// `budget` their ordering took; nullopt where the text was torn while it was
// decoded.
struct Ordered {
  OrderedLines lines;
  ThreadBudget budget;
};

std::optional<Ordered> decodeAndOrder(char* data, std::size_t size, const Settings& settings,
                                      ThreadBudget budget) {
  const std::string_view text(data, size);
  const ThreadBudget decodeBudget = budget.forText(size);
  DecodedEntries decoded = decodeEntries(data, size, decodeBudget, settings);
  if (decoded.torn) return std::nullopt;
  const ThreadBudget sortBudget = budget.forWork(size, decoded.records.entries.size());
  return Ordered{orderEntries(text, std::move(decoded.records), settings, sortBudget), sortBudget};
}

void discardAll(Ordered& ordered, char* data, std::size_t size) {
  ordered.lines.discardStorage(ordered.budget);
  discard(ordered.budget, data, size);
}

}  // namespace

int sortText(char* data, std::size_t size, const Settings& settings, ThreadBudget budget,
             OutputStream& out) {
  std::optional<Ordered> ordered = decodeAndOrder(data, size, settings, budget);
  if (!ordered) return EIO;
  writeLines(std::string_view(data, size), ordered->lines, settings, ordered->budget, out);
  discardAll(*ordered, data, size);
  return 0;
}

int sortViewedText(char* data, std::size_t size, const Settings& settings, ThreadBudget budget,
                   OutputStream& out, const std::function<bool()>& textUnchanged) {
  std::optional<Ordered> ordered = decodeAndOrder(data, size, settings, budget);
  if (!ordered) return EIO;
  int error = writeCheckedLines(std::string_view(data, size), ordered->lines, settings,
                                ordered->budget, out, textUnchanged);
  discardAll(*ordered, data, size);
  return error;
}

}  // namespace vemra32
