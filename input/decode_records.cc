#include "input/decode_records.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <optional>
#include <string_view>
#include <utility>

#include "common/tuning.h"
#include "input/dos_text.h"
#include "platform/parallel.h"
#include "platform/prefault.h"
#include "records/ordering.h"

namespace vemra32 {
namespace {

using Piece = CountedText::Piece;

// Cuts [0, size) into pieces that end right after a line feed (the last one
// at the end of the data).
std::vector<Piece> cutPieces(const char* data, std::size_t size, std::size_t threads) {
  std::size_t wanted =
      size < ParallelBytes ? 1 : std::min(PartsPerThread * threads, size / PieceBytes);
  std::vector<Piece> pieces;
  std::size_t begin = 0;
  for (std::size_t i = 1; i <= wanted && begin < size; ++i) {
    std::size_t end = size;
    if (i < wanted) {
      std::size_t target = std::max(begin, size / wanted * i);
      const void* newline = std::memchr(data + target, '\n', size - target);
      end = newline != nullptr ? static_cast<const char*>(newline) - data + 1 : size;
    }
    pieces.push_back({begin, end - begin, 0});
    begin = end;
  }
  return pieces;
}

// Most text is plain (see dos_text.h), and most of that has no carriage
// returns: then one pass both finds that out and counts the records, and the
// piece is left as read. Each counter below counts `piece` into its slots
// that way and returns true, or returns false, with the slots to be counted
// again, where the piece is not plain.

// One slot.
bool countPlainRecordsOf(const char* data, Piece& piece, std::size_t* count) {
  const std::string_view text(data + piece.begin, piece.size);
  piece.decoded = piece.size;
  piece.cut = Cut::Decoded;
  std::optional<std::size_t> plain = countRecordsAsRead<Cut::Decoded>(text);
  if (!plain) {
    plain = countRecordsAsRead<Cut::CrLf>(text);
    piece.cut = Cut::CrLf;
  }
  if (plain) *count = *plain;
  return plain.has_value();
}

// The slot of a record: its first byte (0 for an empty one).
struct FirstByteTally {
  const char* text;
  std::size_t* count;
  void operator()(std::size_t offset, std::size_t length) const {
    ++count[length == 0 ? 0 : static_cast<unsigned char>(text[offset])];
  }
};

// A slot for every first byte of a record.
template <Cut cut>
bool tallyRecordsAsRead(const char* text, std::size_t size, std::size_t* count) {
  if (scanRecords<cut, CheckOf<cut>>({text, size}, FirstByteTally{text, count})) return true;
  std::fill_n(count, FirstKeyByteGroups, 0);
  return false;
}

bool countPlainRecordsByFirstByte(const char* data, Piece& piece, std::size_t* count) {
  const char* text = data + piece.begin;
  piece.decoded = piece.size;
  piece.cut = Cut::Decoded;
  if (tallyRecordsAsRead<Cut::Decoded>(text, piece.size, count)) return true;
  piece.cut = Cut::CrLf;
  return tallyRecordsAsRead<Cut::CrLf>(text, piece.size, count);
}

// The first pass over a piece of text stored in memory, where a Ctrl-Z is a
// byte like any other: its records counted, once its carriage returns are
// dropped where it is not plain.
void countRecordsOf(char* data, Piece& piece, std::size_t* count) {
  if (countPlainRecordsOf(data, piece, count)) return;
  piece.cut = Cut::Decoded;  // once its carriage returns are dropped
  piece.decoded = dropCarriageReturns(data + piece.begin, piece.size);
  *count = countRecords({data + piece.begin, piece.decoded});
}

void countRecordsByFirstByte(char* data, Piece& piece, std::size_t* count) {
  if (countPlainRecordsByFirstByte(data, piece, count)) return;
  const char* text = data + piece.begin;
  piece.cut = Cut::Decoded;  // once its carriage returns are dropped
  piece.decoded = dropCarriageReturns(data + piece.begin, piece.size);
  forEachRecord({text, piece.decoded}, FirstByteTally{text, count});
}

// The first pass over a piece of a view with `CountPlain` (one of the
// counters above): the piece is cut at its first Ctrl-Z, and one that is not
// plain before it is marked and left uncounted.
template <bool (*CountPlain)(const char*, Piece&, std::size_t*)>
void countViewedRecordsOf(char* data, Piece& piece, std::size_t* count) {
  if (CountPlain(data, piece, count)) return;
  const char* text = data + piece.begin;
  if (const void* stop = std::memchr(text, CtrlZ, piece.size); stop != nullptr) {
    piece.size = static_cast<std::size_t>(static_cast<const char*>(stop) - text);
    piece.endsAtCtrlZ = true;
    if (CountPlain(data, piece, count)) return;
  }
  piece.notPlain = true;
}

// Ends a view's counted text at its first Ctrl-Z, dropping the pieces after
// it; false where a piece before it is not plain.
bool endViewAtCtrlZ(CountedText& counted) {
  auto last = std::find_if(counted.pieces.begin(), counted.pieces.end(),
                           [](const Piece& piece) { return piece.endsAtCtrlZ; });
  if (last != counted.pieces.end()) {
    counted.pieces.erase(last + 1, counted.pieces.end());
    counted.counts.resize(counted.pieces.size() * counted.slots);
    counted.size = last->begin + last->size;
  }
  return std::none_of(counted.pieces.begin(), counted.pieces.end(),
                      [](const Piece& piece) { return piece.notPlain; });
}

// The first pass: `countPiece` (as countRecordsOf) on every piece.
template <class CountPiece>
CountedText countPieces(char* data, std::size_t size, ThreadBudget budget, std::size_t slots,
                        CountPiece countPiece) {
  CountedText counted{data, size, cutPieces(data, size, budget.threads()), slots, {}};
  counted.counts.assign(counted.pieces.size() * slots, 0);
  parallelTasks(budget, counted.pieces.size(), [&](std::size_t i) {
    countPiece(data, counted.pieces[i], counted.counts.data() + i * slots);
  });
  return counted;
}

// Where the records go: the groups one after another, group g holding the
// records of slot slotOfGroup(g), and the pieces one after another within a
// group.
struct Places {
  std::vector<std::size_t> first;   // of piece p's records in slot s, as CountedText::counts
  std::vector<std::size_t> bounds;  // of the groups, slots + 1
};

template <class SlotOfGroup>
Places placeRecords(const CountedText& counted, SlotOfGroup slotOfGroup) {
  Places places{std::vector<std::size_t>(counted.counts.size()),
                std::vector<std::size_t>(counted.slots + 1)};
  std::size_t total = 0;
  for (std::size_t group = 0; group < counted.slots; ++group) {
    places.bounds[group] = total;
    const std::size_t slot = slotOfGroup(group);
    for (std::size_t piece = 0; piece < counted.pieces.size(); ++piece) {
      places.first[piece * counted.slots + slot] = total;
      total += counted.counts[piece * counted.slots + slot];
    }
  }
  places.bounds[counted.slots] = total;
  return places;
}

// Calls emit(offset, length) for every record of the `decoded` bytes of a
// counted piece, as the first pass cut them.
template <class Emit>
void forEachRecordOf(const Piece& piece, std::string_view decoded, Emit emit) {
  if (piece.cut == Cut::CrLf) {
    scanRecords<Cut::CrLf>(decoded, emit);
  } else {
    forEachRecord(decoded, emit);
  }
}

// The second pass: every record, made by `make` from its line, goes to the
// next place of its slot, slotOf(record). False where the text is torn: a
// piece holds more records of a slot than were counted, or fewer.
template <std::size_t Slots, class Record, class Make, class SlotOf>
bool fillRecords(const CountedText& counted, const Places& places, Record* out, ThreadBudget budget,
                 Make make, SlotOf slotOf) {
  std::atomic<bool> torn{false};
  parallelTasks(budget, counted.pieces.size(), [&](std::size_t i) {
    const Piece& piece = counted.pieces[i];
    std::array<std::size_t, Slots> next;
    std::array<std::size_t, Slots> left;
    std::copy_n(places.first.begin() + i * Slots, Slots, next.begin());
    std::copy_n(counted.counts.begin() + i * Slots, Slots, left.begin());
    bool overflow = false;
    const std::string_view decoded(counted.data + piece.begin, piece.decoded);
    forEachRecordOf(piece, decoded, [&](std::size_t offset, std::size_t length) {
      const Record record = make(LineRef(piece.begin + offset, static_cast<std::uint32_t>(length)));
      const std::size_t slot = slotOf(record);
      if (left[slot] == 0) {
        overflow = true;
        return;
      }
      --left[slot];
      out[next[slot]++] = record;
    });
    if (overflow || std::any_of(left.begin(), left.end(), [](std::size_t n) { return n != 0; })) {
      torn = true;
    }
  });
  return !torn;
}

// EntryDecoder::decode with `Slots` slots: 1, or FirstKeyByteGroups.
template <std::size_t Slots>
DecodedEntries makeEntries(const CountedText& counted, const Settings& settings,
                           ThreadBudget budget) {
  const Places places = placeRecords(counted, [&](std::size_t group) {
    return Slots == 1 ? 0 : byteOfFirstKeyByteGroup(settings, group);
  });
  DecodedEntries decoded;
  RawVector<SortEntry>& entries = decoded.records.entries;
  entries.resize(places.bounds.back());
  prefault(budget, entries.data(), entries.size() * sizeof(SortEntry));
  const std::string_view text(counted.data, counted.size);
  auto make = [&](LineRef line) { return entryOf(text, line, settings); };
  auto slotOf = [](const SortEntry& entry) {
    return Slots == 1 ? 0 : static_cast<std::size_t>(entry.head >> 56);
  };
  if (!fillRecords<Slots>(counted, places, entries.data(), budget, make, slotOf)) {
    return {.records = {}, .torn = true};
  }
  if (Slots > 1) decoded.records.groups = places.bounds;
  return decoded;
}

}  // namespace

LineDecoder::LineDecoder(char* data, std::size_t size, ThreadBudget budget)
    : counted_(countPieces(data, size, budget, 1, countRecordsOf)), budget_(budget) {}

DecodedLines LineDecoder::decode() const {
  const Places places = placeRecords(counted_, [](std::size_t) { return std::size_t{0}; });
  DecodedLines decoded;
  decoded.lines.resize(places.bounds.back());
  prefault(budget_, decoded.lines.data(), decoded.lines.size() * sizeof(LineRef));
  auto make = [](LineRef line) { return line; };
  auto slotOf = [](LineRef) { return std::size_t{0}; };
  if (!fillRecords<1>(counted_, places, decoded.lines.data(), budget_, make, slotOf)) {
    return {.lines = {}, .torn = true};
  }
  return decoded;
}

EntryDecoder::EntryDecoder(char* data, std::size_t size, ThreadBudget budget,
                           const Settings& settings)
    : counted_(groupsByFirstKeyByte(settings)
                   ? countPieces(data, size, budget.forText(size), FirstKeyByteGroups,
                                 countRecordsByFirstByte)
                   : countPieces(data, size, budget.forText(size), 1, countRecordsOf)),
      budget_(budget),
      settings_(settings) {}

std::optional<EntryDecoder> EntryDecoder::ofView(char* data, std::size_t size, ThreadBudget budget,
                                                 const Settings& settings) {
  CountedText counted = groupsByFirstKeyByte(settings)
                            ? countPieces(data, size, budget.forText(size), FirstKeyByteGroups,
                                          countViewedRecordsOf<countPlainRecordsByFirstByte>)
                            : countPieces(data, size, budget.forText(size), 1,
                                          countViewedRecordsOf<countPlainRecordsOf>);
  if (!endViewAtCtrlZ(counted)) return std::nullopt;
  return EntryDecoder(std::move(counted), budget, settings);
}

DecodedEntries EntryDecoder::decode() const {
  // Sized to the records now that they are counted, where short lines make
  // more of them than the first pass reckoned; never below the text's budget.
  const ThreadBudget counting = budget_.forText(counted_.size);
  const std::size_t records =
      std::accumulate(counted_.counts.begin(), counted_.counts.end(), std::size_t{0});
  ThreadBudget making = budget_.forWork(counted_.size, records);
  if (making.threads() < counting.threads()) making = counting;
  if (counted_.slots == 1) return makeEntries<1>(counted_, settings_, making);
  return makeEntries<FirstKeyByteGroups>(counted_, settings_, making);
}

}  // namespace vemra32
