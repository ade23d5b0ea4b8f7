#include "listing/list_records.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <vector>

#include "common/tuning.h"
#include "platform/parallel.h"
#include "platform/raw_vector.h"

namespace vemra32 {
namespace {

std::string_view indentOf(const Settings& settings) { return settings.virusList ? "  " : ""; }

// Output is assembled in batches of about batchBytes(threads), each cut into
// windows of about WindowBytes that are filled in parallel and written in
// order.
struct Window {
  std::size_t firstLine;
  std::size_t byteOffset;  // within the batch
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

// Plans the batch that starts at line `first`: fills `windows` with its
// windows and a closing bound (the first line after the batch and the
// batch's size), and returns the batch's size in bytes. A batch ends at the
// first line that brings it to `batchLimit`, a window before the first line
// that would start at WindowBytes or more into it; `chunks` (measureChunks)
// only saves reading the lengths, the windows are the same without it.
std::size_t planBatch(const OrderedLines& lines, const std::vector<std::size_t>& chunks,
                      std::size_t first, std::size_t indent, std::size_t batchLimit,
                      std::vector<Window>& windows) {
  windows.clear();
  std::size_t bytes = 0;
  std::size_t windowStart = 0;
  std::size_t i = first;
  windows.push_back({i, 0});
  while (i < lines.size() && bytes < batchLimit) {
    // A whole chunk that ends below both bounds meets neither on any line.
    if (i % ChunkLines == 0 &&
        bytes + chunks[i / ChunkLines] < std::min(batchLimit, windowStart + WindowBytes)) {
      bytes += chunks[i / ChunkLines];
      i = std::min(lines.size(), i + ChunkLines);
      continue;
    }
    if (bytes - windowStart >= WindowBytes) {
      windows.push_back({i, bytes});
      windowStart = bytes;
    }
    if (!lines.skipped(i)) bytes += indent + lines[i].length() + 2;
    ++i;
  }
  windows.push_back({i, bytes});
  return bytes;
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

// The listing in assembled batches. With `textUnchanged`, it is asked after
// every batch is assembled, and a no ends the listing before that batch: EIO.
int writeBatches(std::string_view text, const OrderedLines& lines, const Settings& settings,
                 ThreadBudget budget, OutputStream& out,
                 const std::function<bool()>* textUnchanged) {
  std::string_view indent = indentOf(settings);
  const std::size_t batch = batchBytes(budget.threads());
  RawVector<char> buffer;
  buffer.resize(batch + indent.size() + MaxPieceBytes + 2 + SpillBytes);
  std::vector<std::size_t> chunks = measureChunks(lines, indent.size(), budget);
  std::vector<Window> windows;
  for (std::size_t next = 0; next < lines.size() && !out.failed();) {
    std::size_t bytes = planBatch(lines, chunks, next, indent.size(), batch, windows);
    parallelTasks(budget, windows.size() - 1, [&](std::size_t w) {
      char* at = buffer.data() + windows[w].byteOffset;
      const char* limit = buffer.data() + windows[w + 1].byteOffset;  // no spill beyond
      std::size_t end = windows[w + 1].firstLine;
      for (std::size_t i = windows[w].firstLine; i < end; ++i) {
        // Sorted lines lie all over the text: ask for a later one's bytes
        // early, both cache lines that its first move may read.
        if (i + PrefetchDistance < end) {
          const char* ahead = text.data() + lines[i + PrefetchDistance].offset();
          __builtin_prefetch(ahead);
          __builtin_prefetch(ahead + SpillBytes - 1);
        }
        if (!lines.skipped(i)) at = appendLineSpilling(at, limit, indent, text, lines[i]);
      }
    });
    if (textUnchanged != nullptr && !(*textUnchanged)()) return EIO;
    out.writeBytes({buffer.data(), bytes});
    next = windows.back().firstLine;
  }
  return 0;
}

}  // namespace

void writeLines(std::string_view text, const OrderedLines& lines, const Settings& settings,
                ThreadBudget budget, OutputStream& out) {
  if (lines.size() < ParallelThreshold) {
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
