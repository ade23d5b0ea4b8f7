#include "listing/list_records.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <numeric>
#include <vector>

#include "common/tuning.h"
#include "platform/parallel.h"
#include "platform/raw_vector.h"

namespace vemra32 {
namespace {

std::string_view indentOf(const Settings& settings) { return settings.virusList ? "  " : ""; }

// Output is assembled in batches of about batchBytes(threads), each cut into
// windows of about WindowBytes; the windows of a round of batches are
// filled in parallel, then the batches are written in order.
struct Window {
  std::size_t firstLine;
  std::size_t byteOffset;  // within the buffer of its round
};

// Lines are measured in chunks of ChunkLines, in parallel, so that planning
// a batch steps over whole chunks instead of reading every line's length:
// the bytes that lines [c * ChunkLines, (c + 1) * ChunkLines) take in the
// output, for every chunk c (the last one may be shorter).
std::vector<std::size_t> measureChunks(const OrderedLines& lines, std::size_t indent,
                                       ThreadBudget budget) {
  std::vector<std::size_t> chunks((lines.size() + ChunkLines - 1) / ChunkLines);
  EvenSplit split{chunks.size(), std::min(chunks.size(), PartsPerThread * budget.threads())};
  parallelTasks(budget, split.parts, [&](std::size_t part) {
    for (std::size_t c = split.begin(part); c < split.end(part); ++c) {
      std::size_t bytes = 0;
      std::size_t stop = std::min(lines.size(), (c + 1) * ChunkLines);
      for (std::size_t i = c * ChunkLines; i < stop; ++i) {
        if (!lines.skipped(i)) bytes += indent + lines[i].length() + 2;
      }
      chunks[c] = bytes;
    }
  });
  return chunks;
}

// A planned batch: the first line after it and its size in bytes.
struct BatchEnd {
  std::size_t line;
  std::size_t bytes;
};

// Plans the batch that starts at line `first` and at byte `offset` of the
// buffer: adds its windows to `windows`. A batch ends at the first line that
// brings it to `batchLimit`, a window before the first line that would start
// at WindowBytes or more into it; `chunks` (measureChunks) only saves reading
// the lengths, the windows are the same without it.
BatchEnd planBatch(const OrderedLines& lines, const std::vector<std::size_t>& chunks,
                   std::size_t first, std::size_t offset, std::size_t indent,
                   std::size_t batchLimit, std::vector<Window>& windows) {
  std::size_t bytes = 0;
  std::size_t windowStart = 0;
  std::size_t i = first;
  windows.push_back({i, offset});
  while (i < lines.size() && bytes < batchLimit) {
    // A whole chunk that ends below both bounds meets neither on any line.
    if (i % ChunkLines == 0 &&
        bytes + chunks[i / ChunkLines] < std::min(batchLimit, windowStart + WindowBytes)) {
      bytes += chunks[i / ChunkLines];
      i = std::min(lines.size(), i + ChunkLines);
      continue;
    }
    if (bytes - windowStart >= WindowBytes) {
      windows.push_back({i, offset + bytes});
      windowStart = bytes;
    }
    if (!lines.skipped(i)) bytes += indent + lines[i].length() + 2;
    ++i;
  }
  return {i, bytes};
}

// The batches that one parallel job assembles side by side in the buffer,
// to be written one by one: their windows, in order, closed by a bound (the
// first line after the last batch, and the bytes of all), and the size of
// each batch.
struct Round {
  std::vector<Window> windows;
  std::vector<std::size_t> batchBytes;

  std::size_t nextLine() const { return windows.back().firstLine; }
};

// The batches of a listing and its rounds.
struct BatchShape {
  std::size_t bytes;  // the limit of a batch (batchBytes)
  std::size_t perRound;
};

// Plans the round that starts at line `first`: shape.perRound batches, or
// those left.
void planRound(const OrderedLines& lines, const std::vector<std::size_t>& chunks, std::size_t first,
               std::size_t indent, BatchShape shape, Round& round) {
  round.windows.clear();
  round.batchBytes.clear();
  std::size_t offset = 0;
  std::size_t next = first;
  while (next < lines.size() && round.batchBytes.size() < shape.perRound) {
    BatchEnd end = planBatch(lines, chunks, next, offset, indent, shape.bytes, round.windows);
    round.batchBytes.push_back(end.bytes);
    offset += end.bytes;
    next = end.line;
  }
  round.windows.push_back({next, offset});
}

// Copies `size` bytes with fixed-size moves: lines are short, and a generic
// copy of a size known only at run time starts slowly.
char* copyBytes(char* to, const char* from, std::size_t size) {
  char* end = to + size;
  for (; size >= 16; size -= 16, to += 16, from += 16) std::memcpy(to, from, 16);
  if (size >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(end - 8, from + size - 8, 8);
  } else if (size >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(end - 4, from + size - 4, 4);
  } else {
    for (std::size_t i = 0; i < size; ++i) to[i] = from[i];
  }
  return end;
}

char* appendLine(char* at, std::string_view indent, std::string_view line) {
  at = copyBytes(at, indent.data(), indent.size());
  at = copyBytes(at, line.data(), line.size());
  *at++ = '\r';
  *at++ = '\n';
  return at;
}

// As appendLine, but where `limit` and `text` leave room it moves SpillBytes
// at once, reading past the line and writing garbage after it (which the
// next line then overwrites).
char* appendLineSpilling(char* at, const char* limit, std::string_view indent,
                         std::string_view text, LineRef line) {
  std::size_t length = line.length();
  bool room = line.offset() + SpillBytes <= text.size() && limit - at >= std::ptrdiff_t{SpillBytes};
  if (!indent.empty() || !room) {
    return appendLine(at, indent, line.in(text));
  }
  const char* from = text.data() + line.offset();
  std::memcpy(at, from, SpillBytes);  // one fixed-size move covers most lines
  for (std::size_t done = SpillBytes; done < length; done += SpillBytes) {
    std::memcpy(at + done, from + done, std::min(SpillBytes, length - done));
  }
  at += length;
  std::memcpy(at, "\r\n", 2);
  return at + 2;
}

// The buffer of a round: room for its batches, or for all the listing's
// `totalBytes` when that is less, and for the last move's spill.
std::size_t roundBufferBytes(std::size_t totalBytes, std::size_t indent, BatchShape shape) {
  std::size_t batchRoom = shape.bytes + indent + MaxPieceBytes + 2;
  return std::min(totalBytes, shape.perRound * batchRoom) + SpillBytes;
}

// How many batches of `shape` a round buffer of `room` bytes holds, up to
// MaxBatchesPerRound; none on one thread, where a round is one batch.
std::size_t batchesWithin(std::size_t room, std::size_t indent, BatchShape shape,
                          std::size_t threads) {
  if (threads == 1 || room < SpillBytes) return 0;
  const std::size_t batchRoom = shape.bytes + indent + MaxPieceBytes + 2;
  return std::min(MaxBatchesPerRound, (room - SpillBytes) / batchRoom);
}

// Fills one window: the lines [first, end) from `at` on, spilling no
// further than `limit`. Everything it reads at every step is a parameter,
// which stores of bytes cannot change, so it stays in registers.
void fillWindow(std::string_view text, OrderedLines::Steps lines, std::string_view indent,
                std::size_t first, std::size_t end, char* at, const char* limit) {
  for (std::size_t i = first; i < end; ++i) {
    // Sorted lines lie all over the text: ask for a later one's bytes early,
    // both cache lines that its first move may read.
    if (i + PrefetchDistance < end) {
      const char* ahead = text.data() + lines[i + PrefetchDistance].offset();
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + SpillBytes - 1);
    }
    if (!lines.skipped(i)) at = appendLineSpilling(at, limit, indent, text, lines[i]);
  }
}

// Fills the buffer with the round's lines, a window a task.
void assembleRound(std::string_view text, const OrderedLines& lines, std::string_view indent,
                   const Round& round, char* buffer, ThreadBudget budget) {
  const std::vector<Window>& windows = round.windows;
  parallelTasks(budget, windows.size() - 1, [&](std::size_t w) {
    fillWindow(text, lines.steps(), indent, windows[w].firstLine, windows[w + 1].firstLine,
               buffer + windows[w].byteOffset, buffer + windows[w + 1].byteOffset);
  });
}

// Writes the round's batches in order, one write each, up to the first
// failed write; with `textUnchanged`, asks it before every batch, and a no
// ends the listing before that batch: EIO.
int writeRound(const Round& round, const char* buffer, OutputStream& out,
               const std::function<bool()>* textUnchanged) {
  for (std::size_t bytes : round.batchBytes) {
    if (out.failed()) break;
    if (textUnchanged != nullptr && !(*textUnchanged)()) return EIO;
    out.writeBytes({buffer, bytes});
    buffer += bytes;
  }
  return 0;
}

// The listing in assembled batches, a round of them at a time. With
// `textUnchanged`, it is asked after every batch is assembled, and a no ends
// the listing before that batch: EIO.
int writeBatches(std::string_view text, const OrderedLines& lines, const Settings& settings,
                 ThreadBudget budget, OutputStream& out,
                 const std::function<bool()>* textUnchanged) {
  std::string_view indent = indentOf(settings);
  std::vector<std::size_t> chunks = measureChunks(lines, indent.size(), budget);
  std::size_t totalBytes = std::accumulate(chunks.begin(), chunks.end(), std::size_t{0});
  // A fixed budget takes the parallel way however little work there is.
  BatchShape shape{batchBytes(budget.threads()), budget.sizedToWork()
                                                     ? batchesPerRound(totalBytes, budget.threads())
                                                     : MaxBatchesPerRound};
  // Room the ordering wrote already costs no page faults: a round takes as
  // many batches as it holds, up to MaxBatchesPerRound.
  shape.perRound = std::max(shape.perRound, batchesWithin(lines.spareBytes().size(), indent.size(),
                                                          shape, budget.threads()));
  const std::size_t bufferBytes = roundBufferBytes(totalBytes, indent.size(), shape);
  RawVector<char> ownBuffer;
  char* buffer = lines.spareBytes().data();
  if (lines.spareBytes().size() < bufferBytes) {
    ownBuffer.resize(bufferBytes);
    buffer = ownBuffer.data();
  }
  Round round;
  for (std::size_t next = 0; next < lines.size() && !out.failed(); next = round.nextLine()) {
    planRound(lines, chunks, next, indent.size(), shape, round);
    assembleRound(text, lines, indent, round, buffer, budget);
    if (int error = writeRound(round, buffer, out, textUnchanged); error != 0) return error;
  }
  return 0;
}

}  // namespace

void writeLines(std::string_view text, const OrderedLines& lines, const Settings& settings,
                ThreadBudget budget, OutputStream& out) {
  if (lines.size() < ParallelThreshold && budget.sizedToWork()) {
    std::string_view indent = indentOf(settings);
    for (std::size_t i = 0; i < lines.size() && !out.failed(); ++i) {
      if (!lines.skipped(i)) out.writeLine(indent, lines[i].in(text));
    }
    return;
  }
  writeBatches(text, lines, settings, budget, out, nullptr);
}

int writeCheckedLines(std::string_view text, const OrderedLines& lines, const Settings& settings,
                      ThreadBudget budget, OutputStream& out,
                      const std::function<bool()>& textUnchanged) {
  return writeBatches(text, lines, settings, budget, out, &textUnchanged);
}

}  // namespace vemra32
