/*
 * Chains decoding, ordering and writing, for text held in memory and for a mapped file. Both ways
 * meet in orderDecodedEntries, and its result carries the sort's thread budget on to the writing
 * and the discarding. The lines are written out of the text itself, so its bytes must stay in
 * place until writing ends.
 */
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

std::optional<Ordered> orderDecodedEntries(DecodedEntries decoded, std::string_view text,
                                           const Settings& settings, ThreadBudget budget) {
  if (decoded.torn) return std::nullopt;
  // Taken from the entry count as well as the bytes, and before the next line moves the records
  // away.
  const ThreadBudget sortBudget = budget.forWork(text.size(), decoded.records.entries.size());
  return Ordered{orderEntries(text, std::move(decoded.records), settings, sortBudget), sortBudget};
}

std::optional<Ordered> decodeAndOrder(char* data, std::size_t size, const Settings& settings,
                                      ThreadBudget budget) {
  const std::string_view text(data, size);
  return orderDecodedEntries(decodeEntries(data, size, budget, settings), text, settings, budget);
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

std::optional<int> sortViewedInput(MappedInput& mapped, const Settings& settings,
                                   ThreadBudget budget, OutputStream& out) {
  char* data = mapped.data();
  const std::optional<EntryDecoder> decoder =
      EntryDecoder::ofView(data, mapped.size(), budget, settings);
  // endAt ends the view where the decoder found the text to end, so `text` below must be made
  // after it. This is the last point that returns nullopt; torn text found later gives EIO.
  if (!decoder || !mapped.endAt(decoder->textSize())) return std::nullopt;
  const std::string_view text(data, mapped.size());
  std::optional<Ordered> ordered = orderDecodedEntries(decoder->decode(), text, settings, budget);
  if (!ordered) return EIO;
  int error = writeCheckedLines(text, ordered->lines, settings, ordered->budget, out,
                                [&mapped] { return mapped.unchanged(); });
  // Reached after a failed listing too, so the storage is given back either way.
  discardAll(*ordered, data, text.size());
  return error;
}

}  // namespace vemra32
