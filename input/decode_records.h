// Decoding the whole input at once: carriage returns are dropped and the text
// is cut into records, in pieces on several threads. Pieces are cut right after
// a line feed, where decoding starts afresh, so every piece decodes alone.
//
// There are two decoders: LineDecoder makes the records' lines, EntryDecoder
// their sort entries, made while each record's bytes are at hand (the
// program sorts by entries in every order; the lines serve the tests). Each
// reads the text twice: once when it is made, to count the records (and to
// drop the carriage returns of a piece that is not plain, see dos_text.h), and
// once in decode(), to make the records into memory for exactly as many. The
// text may change in between where it is a view of a file that someone else
// rewrites: then the records found are not those
// counted, and the result is torn.
//
// Both decode `data[0, size)` in place. Afterwards the bytes between records
// may be stale (a piece that lost carriage returns leaves stale bytes behind
// its end); only the bytes the records name are text. The text must outlive
// the decoder and its result.
#ifndef VEMRA32_INPUT_DECODE_RECORDS_H_
#define VEMRA32_INPUT_DECODE_RECORDS_H_

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "common/settings.h"
#include "input/dos_text.h"
#include "platform/thread_budget.h"
#include "records/line_list.h"
#include "records/record_entries.h"

namespace vemra32 {

// The records of a text as lines, in input order.
struct DecodedLines {
  LineList lines;
  // The text changed between the passes: `lines` is empty, and the records
  // are lost.
  bool torn = false;
};

// The records of a text as sort entries, in input order or grouped by the
// first byte of their keys.
struct DecodedEntries {
  RecordEntries records;
  // As DecodedLines::torn: `records` is empty.
  bool torn = false;
};

// What the first pass leaves for the second: the text, cut into pieces, and
// the records each piece holds, counted by slot (its place in the result:
// one slot, or one per first key byte).
struct CountedText {
  struct Piece {
    std::size_t begin;         // in the text
    std::size_t size;          // raw bytes (of a view: up to its first Ctrl-Z)
    std::size_t decoded;       // bytes left once its carriage returns are dropped
    Cut cut = Cut::Decoded;    // how its `decoded` bytes are cut into records
    bool endsAtCtrlZ = false;  // a view's piece that held a Ctrl-Z
    bool notPlain = false;     // a view's piece that is not plain before it: left uncounted
  };
  char* data = nullptr;
  std::size_t size = 0;
  std::vector<Piece> pieces;
  std::size_t slots = 1;
  std::vector<std::size_t> counts;  // piece p's records in slot s: [p * slots + s]
};

class LineDecoder {
 public:
  // The first pass.
  LineDecoder(char* data, std::size_t size, ThreadBudget budget);
  // The second pass.
  DecodedLines decode() const;

 private:
  CountedText counted_;
  ThreadBudget budget_;
};

// Where groupsByFirstKeyByte(settings), the entries come grouped by the first
// key byte (RecordEntries::groups), in input order within a group; otherwise
// in input order.
class EntryDecoder {
 public:
  // The first pass. Each pass narrows `budget` to its work: the first to
  // the text (ThreadBudget::forText), the second to the text and the
  // records it counted, and to no fewer threads than the text alone.
  EntryDecoder(char* data, std::size_t size, ThreadBudget budget, const Settings& settings);
  // The first pass over a view of a file, which holds the input's bytes as
  // they are: the text ends at its first Ctrl-Z, and nothing is written to
  // it. Nullopt where the text before that Ctrl-Z is not plain (see
  // dos_text.h): dropping its carriage returns would write to the view, and
  // such a file is to be read instead. Narrows `budget` as above.
  static std::optional<EntryDecoder> ofView(char* data, std::size_t size, ThreadBudget budget,
                                            const Settings& settings);
  // The second pass.
  DecodedEntries decode() const;
  // The bytes decoded: all of `size`, or a view's up to its first Ctrl-Z.
  std::size_t textSize() const { return counted_.size; }

 private:
  EntryDecoder(CountedText counted, ThreadBudget budget, const Settings& settings)
      : counted_(std::move(counted)), budget_(budget), settings_(settings) {}

  CountedText counted_;
  ThreadBudget budget_;
  Settings settings_;
};

// Both passes, one after the other.
inline DecodedLines decodeLines(char* data, std::size_t size, ThreadBudget budget) {
  return LineDecoder(data, size, budget).decode();
}
inline DecodedEntries decodeEntries(char* data, std::size_t size, ThreadBudget budget,
                                    const Settings& settings) {
  return EntryDecoder(data, size, budget, settings).decode();
}

}  // namespace vemra32

#endif  // VEMRA32_INPUT_DECODE_RECORDS_H_
