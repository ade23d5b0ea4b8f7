#include "listing/list_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/tuning.h"
#include "listing/byte_sink.h"
#include "platform/try_allocate.h"
#include "records/line_list.h"

namespace vemra32 {
namespace {

// Lines of many lengths (empty and full 4095-byte ones among them) in one
// text, and the order in which to write them: back to front, so that output
// that followed the text instead of the order would show.
struct LineSet {
  std::string text;
  LineList order;
};

LineSet lineSet(std::size_t count) {
  LineSet set;
  std::mt19937 random(7);
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t length = i % 1000 == 0 ? 4095 : random() % 300;
    std::string line(length, static_cast<char>('a' + i % 26));
    if (length > 2) line[1] = '\0';
    set.order.emplace_back(set.text.size(), static_cast<std::uint32_t>(length));
    set.text += line + "\n";
  }
  std::reverse(set.order.begin(), set.order.end());
  return set;
}

// The lines of set.order as ordering hands them to writing: sorted entries.
OrderedLines orderedOf(const LineSet& set) {
  RawVector<SortEntry> entries;
  entries.resize(set.order.size());
  for (std::size_t i = 0; i < set.order.size(); ++i) entries[i] = {i, placeOf(set.order[i], 0)};
  return OrderedLines(std::move(entries), {});
}

// Room that ordering is done with, of `entries` entries and full of bytes
// that would show where the listing wrote them out.
void keepDirtySpare(OrderedLines& lines, std::size_t entries) {
  if (entries == 0) return;
  TriedArray<SortEntry> room = tryAllocate<SortEntry>(entries);
  ASSERT_NE(room, nullptr);
  std::memset(static_cast<void*>(room.get()), 0xab, entries * sizeof(SortEntry));
  lines.keepSpare(std::move(room), entries);
}

TEST(WriteLines, WritesTheGivenOrderAsDosLines) {
  // Small inputs are written line by line, large ones in assembled batches,
  // which one thread makes smaller than several do; in room the ordering
  // left where it holds a round of batches (a MiB: all a round of one
  // thread's; 16 MiB: three batches of several threads', more than a
  // listing of this size takes a round where it has to find the room
  // itself), else in a buffer of their own.
  for (std::size_t count : {std::size_t{0}, std::size_t{10}, std::size_t{200'000}}) {
    const LineSet set = lineSet(count);
    for (ThreadBudget budget : {ThreadBudget::fixed(1), ThreadBudget::forThisProcess()}) {
      for (std::size_t spare : {std::size_t{0}, std::size_t{1} << 16, std::size_t{1} << 20}) {
        for (std::int32_t virus : {0, 1}) {
          SCOPED_TRACE(std::to_string(count) + " lines, " + std::to_string(budget.threads()) +
                       " threads, " + std::to_string(spare) + " spare entries, virus list " +
                       std::to_string(virus));
          std::string expected;
          for (LineRef line : set.order) {
            expected.append(virus ? "  " : "").append(line.in(set.text)).append("\r\n");
          }
          std::string bytes;
          StringSink sink(&bytes);
          OutputStream out(sink, Buffering::Full);
          OrderedLines lines = orderedOf(set);
          keepDirtySpare(lines, spare);
          writeLines(set.text, lines, Settings{.virusList = virus}, budget, out);
          ASSERT_TRUE(out.flush());
          EXPECT_TRUE(bytes == expected) << "wrote " << bytes.size() << " of " << expected.size();
        }
      }
    }
  }
}

// Sorted entries are written in place; skipped steps (repeated keys under
// '-u') write nothing, also at the edges of batches and windows.
TEST(WriteLines, WritesEntriesInPlaceAndLeavesOutSkippedSteps) {
  for (std::size_t count : {std::size_t{10}, std::size_t{200'000}}) {
    SCOPED_TRACE(std::to_string(count) + " lines");
    const LineSet set = lineSet(count);
    RawVector<SortEntry> entries;
    std::vector<std::uint64_t> skipped((count + 63) / 64, 0);
    std::string expected;
    std::mt19937 random(11);
    for (std::size_t i = 0; i < count; ++i) {
      LineRef line = set.order[i];
      entries.push_back({i, placeOf(line, 0)});
      if (random() % 3 == 0 || i == 0 || i + 1 == count) {
        skipped[i / 64] |= std::uint64_t{1} << (i % 64);
      } else {
        expected.append(line.in(set.text)).append("\r\n");
      }
    }
    std::string bytes;
    StringSink sink(&bytes);
    OutputStream out(sink, Buffering::Full);
    writeLines(set.text, OrderedLines(std::move(entries), std::move(skipped)), {},
               ThreadBudget::forThisProcess(), out);
    ASSERT_TRUE(out.flush());
    EXPECT_TRUE(bytes == expected) << "wrote " << bytes.size() << " of " << expected.size();
  }
}

// Keeps the size of every write.
class RecordingSink : public ByteSink {
 public:
  int write(const char*, std::size_t size) override {
    sizes.push_back(size);
    return 0;
  }
  std::vector<std::size_t> sizes;
};

// A big listing goes out in one write per batch, and a batch ends with the
// first line that brings it to its size (or with the last line): 4 MiB where
// several threads assemble it, 256 KiB where one thread assembles and writes
// it.
TEST(WriteLines, WritesBatchesThatEndAtTheLineReachingTheBatchSize) {
  struct Case {
    ThreadBudget budget;
    std::size_t batchBytes;
  };
  const Case cases[] = {
      {ThreadBudget::fixed(1), std::size_t{1} << 18},
      {ThreadBudget::fixed(2), std::size_t{1} << 22},
      {ThreadBudget::fixed(8), std::size_t{1} << 22},
  };
  const LineSet set = lineSet(200'000);
  for (const Case& c : cases) {
    for (std::int32_t virus : {0, 1}) {
      SCOPED_TRACE(std::to_string(c.budget.threads()) + " threads, virus list " +
                   std::to_string(virus));
      std::vector<std::size_t> expected{0};
      for (LineRef line : set.order) {
        if (expected.back() >= c.batchBytes) expected.push_back(0);
        expected.back() += (virus ? 2 : 0) + line.length() + 2;
      }
      RecordingSink sink;
      OutputStream out(sink, Buffering::Full);
      writeLines(set.text, orderedOf(set), Settings{.virusList = virus}, c.budget, out);
      ASSERT_TRUE(out.flush());
      EXPECT_EQ(sink.sizes, expected);
    }
  }
}

// Counts its calls and fails every one.
class FailingSink : public ByteSink {
 public:
  int write(const char*, std::size_t) override {
    ++calls;
    return ENOSPC;
  }
  int calls = 0;
};

TEST(WriteLines, StopsAtTheFirstFailedWrite) {
  for (std::size_t count : {std::size_t{10}, std::size_t{200'000}}) {
    SCOPED_TRACE(std::to_string(count) + " lines");
    const LineSet set = lineSet(count);
    FailingSink sink;
    OutputStream out(sink, Buffering::Line);
    writeLines(set.text, orderedOf(set), {}, ThreadBudget::forThisProcess(), out);
    EXPECT_EQ(out.error(), ENOSPC);
    EXPECT_EQ(sink.calls, 1);
  }
}

// The listing of `set` on `threads` threads cut into its batches: each ends
// with the first line that brings it to 4 MiB, 256 KiB on one thread (or with
// the last line).
std::vector<std::string> batchesOf(const LineSet& set, std::size_t threads) {
  const std::size_t batchBytes = threads == 1 ? std::size_t{1} << 18 : std::size_t{1} << 22;
  std::vector<std::string> batches{""};
  for (LineRef line : set.order) {
    if (batches.back().size() >= batchBytes) batches.emplace_back();
    batches.back().append(line.in(set.text)).append("\r\n");
  }
  return batches;
}

std::string joined(const std::vector<std::string>& batches, std::size_t count) {
  std::string bytes;
  for (std::size_t b = 0; b < count; ++b) bytes += batches[b];
  return bytes;
}

// Keeps what it is given until its `failingCall`-th write, which fails with
// ENOSPC, as every later one would.
class FailingFromSink : public ByteSink {
 public:
  explicit FailingFromSink(int failingCall) : failingCall_(failingCall) {}
  int write(const char* data, std::size_t size) override {
    if (++calls >= failingCall_) return ENOSPC;
    bytes.append(data, size);
    return 0;
  }
  int calls = 0;
  std::string bytes;

 private:
  int failingCall_;
};

// Batches are assembled several at a time (on a fixed budget, the most a
// round takes); a write that fails, in the first round or a later one, at
// its start or after it, is the last one made: the batches before it are
// written whole, nothing after it. A viewed text is asked about before every
// write made, and no more.
TEST(WriteLines, AFailedWriteAmongBatchesAssembledTogetherIsTheLast) {
  const LineSet set = lineSet(300'000);
  for (std::size_t threads = 1; threads <= 8; ++threads) {
    const std::vector<std::string> batches = batchesOf(set, threads);
    ASSERT_GT(batches.size(), 2 * MaxBatchesPerRound);
    const int lastInFirstRound = static_cast<int>(MaxBatchesPerRound);
    const int calls[] = {2, lastInFirstRound, lastInFirstRound + 1, lastInFirstRound + 2,
                         static_cast<int>(batches.size())};
    for (int failing : calls) {
      for (bool viewed : {false, true}) {
        SCOPED_TRACE(std::to_string(threads) + " threads, write " + std::to_string(failing) +
                     " fails, viewed " + std::to_string(viewed));
        FailingFromSink sink(failing);
        OutputStream out(sink, Buffering::Line);
        int asks = 0;
        std::function<bool()> textUnchanged = [&] { return ++asks != 0; };
        if (viewed) {
          EXPECT_EQ(writeCheckedLines(set.text, orderedOf(set), {}, ThreadBudget::fixed(threads),
                                      out, textUnchanged),
                    0);
        } else {
          writeLines(set.text, orderedOf(set), {}, ThreadBudget::fixed(threads), out);
        }
        EXPECT_EQ(out.error(), ENOSPC);
        EXPECT_EQ(sink.calls, failing);
        EXPECT_EQ(asks, viewed ? failing : 0);
        EXPECT_TRUE(sink.bytes == joined(batches, failing - 1))
            << "wrote " << sink.bytes.size() << " bytes";
      }
    }
  }
}

// A viewed text is asked before every batch whether it is unchanged;
// the first no, whichever batch of a round assembled together it comes
// before, ends the listing with EIO before that batch. Without one, the
// whole listing is written.
TEST(WriteCheckedLines, EndsBeforeTheBatchAtWhoseAskTheTextChanged) {
  const LineSet set = lineSet(300'000);
  for (std::size_t threads = 1; threads <= 8; ++threads) {
    const std::vector<std::string> batches = batchesOf(set, threads);
    ASSERT_GT(batches.size(), 2 * MaxBatchesPerRound);
    const int never = static_cast<int>(batches.size()) + 1;
    const int lastInFirstRound = static_cast<int>(MaxBatchesPerRound);
    const int noAt[] = {
        1, 2, lastInFirstRound + 1, lastInFirstRound + 2, static_cast<int>(batches.size()), never};
    for (int no : noAt) {
      SCOPED_TRACE(std::to_string(threads) + " threads, no at ask " + std::to_string(no));
      std::string bytes;
      StringSink sink(&bytes);
      OutputStream out(sink, Buffering::Full);
      int asks = 0;
      std::function<bool()> textUnchanged = [&] { return ++asks != no; };
      int result = writeCheckedLines(set.text, orderedOf(set), {}, ThreadBudget::fixed(threads),
                                     out, textUnchanged);
      ASSERT_TRUE(out.flush());
      const int written = std::min(no - 1, static_cast<int>(batches.size()));
      EXPECT_EQ(result, no == never ? 0 : EIO);
      EXPECT_EQ(asks, no == never ? written : no);
      EXPECT_TRUE(bytes == joined(batches, written)) << "wrote " << bytes.size() << " bytes";
    }
  }
}

}  // namespace
}  // namespace vemra32
