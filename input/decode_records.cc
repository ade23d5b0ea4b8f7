#include "input/decode_records.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "common/tuning.h"
#include "input/dos_text.h"
#include "platform/parallel.h"
#include "platform/prefault.h"
#include "records/ordering.h"

namespace vemra32 {
namespace {

struct Piece {
  std::size_t begin;
  std::size_t size;     // raw bytes
  std::size_t decoded;  // bytes left after decoding
};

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

using ByteCounts = std::array<std::size_t, FirstKeyByteGroups>;

// The records of every piece counted by the first byte of their keys (0 for
// an empty one), with its carriage returns dropped.
std::vector<ByteCounts> countByFirstByte(char* data, std::vector<Piece>& pieces,
                                         ThreadBudget budget) {
  std::vector<ByteCounts> counts(pieces.size());
  parallelTasks(budget, pieces.size(), [&](std::size_t i) {
    Piece& piece = pieces[i];
    const char* text = data + piece.begin;
    ByteCounts& count = counts[i];
    auto tally = [&](std::size_t offset, std::size_t length) {
      ++count[length == 0 ? 0 : static_cast<unsigned char>(text[offset])];
    };
    // Most text holds no carriage return: then one pass both finds that out
    // and counts the records.
    count.fill(0);
    piece.decoded = piece.size;
    if (scanRecords<true>({text, piece.size}, tally)) return;
    count.fill(0);
    piece.decoded = dropCarriageReturns(data + piece.begin, piece.size);
    forEachRecord({text, piece.decoded}, tally);
  });
  return counts;
}

// decodeRecords where groupsByFirstKeyByte(settings): the entries are placed
// by group as they are made, every piece's after those of the pieces before.
RecordBlock decodeGrouped(char* data, std::size_t size, ThreadBudget budget,
                          const Settings& settings) {
  std::vector<Piece> pieces = cutPieces(data, size, budget.threads());
  std::vector<ByteCounts> next = countByFirstByte(data, pieces, budget);
  const std::vector<ByteCounts> counted = next;
  // next[i][b] becomes where the first entry of piece i whose key begins
  // with b goes.
  std::vector<std::size_t> groups(FirstKeyByteGroups + 1);
  std::size_t total = 0;
  for (std::size_t group = 0; group < FirstKeyByteGroups; ++group) {
    groups[group] = total;
    const std::size_t byte = byteOfFirstKeyByteGroup(settings, group);
    for (ByteCounts& count : next) total += std::exchange(count[byte], total);
  }
  groups[FirstKeyByteGroups] = total;
  RecordBlock records(total);
  prefault(budget, records.room().data(), total * sizeof(SortEntry));
  const std::string_view text(data, size);
  SortEntry* room = records.room().data();
  std::atomic<bool> torn{false};
  parallelTasks(budget, pieces.size(), [&](std::size_t i) {
    const Piece& piece = pieces[i];
    ByteCounts& place = next[i];
    ByteCounts left = counted[i];
    bool overflow = false;
    forEachRecord({data + piece.begin, piece.decoded}, [&](std::size_t offset, std::size_t length) {
      SortEntry entry = entryOf(
          text, LineRef(piece.begin + offset, static_cast<std::uint32_t>(length)), settings);
      const auto byte = static_cast<std::size_t>(entry.head >> 56);
      if (left[byte] == 0) {
        overflow = true;
        return;
      }
      --left[byte];
      room[place[byte]++] = entry;
    });
    if (overflow || std::any_of(left.begin(), left.end(), [](std::size_t n) { return n != 0; })) {
      torn = true;
    }
  });
  if (torn) records.markTorn();
  records.markEntriesMade();
  records.markGrouped(std::move(groups));
  return records;
}

}  // namespace

RecordBlock decodeRecords(char* data, std::size_t size, ThreadBudget budget,
                          const Settings* entriesFor) {
  if (entriesFor != nullptr && groupsByFirstKeyByte(*entriesFor)) {
    return decodeGrouped(data, size, budget, *entriesFor);
  }
  std::vector<Piece> pieces = cutPieces(data, size, budget.threads());
  std::vector<std::size_t> firstOf(pieces.size() + 1, 0);
  parallelTasks(budget, pieces.size(), [&](std::size_t i) {
    Piece& piece = pieces[i];
    // Most text holds no carriage return: then one pass both finds that out
    // and counts the records.
    std::optional<std::size_t> count =
        countRecordsWithoutCarriageReturns({data + piece.begin, piece.size});
    piece.decoded = count ? piece.size : dropCarriageReturns(data + piece.begin, piece.size);
    firstOf[i + 1] = count ? *count : countRecords({data + piece.begin, piece.decoded});
  });
  for (std::size_t i = 0; i < pieces.size(); ++i) firstOf[i + 1] += firstOf[i];
  RecordBlock records(firstOf.back());
  prefault(budget, records.room().data(),
           records.size() * (entriesFor != nullptr ? sizeof(SortEntry) : sizeof(LineRef)));
  const std::string_view text(data, size);
  std::atomic<bool> torn{false};
  parallelTasks(budget, pieces.size(), [&](std::size_t i) {
    const Piece& piece = pieces[i];
    const std::string_view decoded(data + piece.begin, piece.decoded);
    std::size_t left = firstOf[i + 1] - firstOf[i];
    bool overflow = false;
    auto make = [&](auto* out, auto record) {
      forEachRecord(decoded, [&](std::size_t offset, std::size_t length) {
        if (left == 0) {
          overflow = true;
          return;
        }
        --left;
        *out++ = record(LineRef(piece.begin + offset, static_cast<std::uint32_t>(length)));
      });
    };
    if (entriesFor != nullptr) {
      make(records.room().data() + firstOf[i],
           [&](LineRef line) { return entryOf(text, line, *entriesFor); });
    } else {
      make(records.data() + firstOf[i], [](LineRef line) { return line; });
    }
    if (overflow || left != 0) torn = true;
  });
  if (torn) records.markTorn();
  if (entriesFor != nullptr) records.markEntriesMade();
  return records;
}

}  // namespace vemra32
