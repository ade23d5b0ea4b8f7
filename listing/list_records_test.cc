#include "listing/list_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <string>
#include <vector>

#include "listing/byte_sink.h"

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

TEST(WriteLines, WritesTheGivenOrderAsDosLines) {
  // Small inputs are written line by line, large ones in assembled batches,
  // which one thread makes smaller than several do.
  for (std::size_t count : {std::size_t{0}, std::size_t{10}, std::size_t{200'000}}) {
    const LineSet set = lineSet(count);
    for (ThreadBudget budget : {ThreadBudget::fixed(1), ThreadBudget::forThisProcess()}) {
      for (std::int32_t virus : {0, 1}) {
        SCOPED_TRACE(std::to_string(count) + " lines, " + std::to_string(budget.threads()) +
                     " threads, virus list " + std::to_string(virus));
        std::string expected;
        for (LineRef line : set.order) {
          expected.append(virus ? "  " : "").append(line.in(set.text)).append("\r\n");
        }
        std::string bytes;
        StringSink sink(&bytes);
        OutputStream out(sink, Buffering::Full);
        writeLines(set.text, OrderedLines(set.order), Settings{.virusList = virus}, budget, out);
        ASSERT_TRUE(out.flush());
        EXPECT_TRUE(bytes == expected) << "wrote " << bytes.size() << " of " << expected.size();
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
      writeLines(set.text, OrderedLines(set.order), Settings{.virusList = virus}, c.budget, out);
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
    writeLines(set.text, OrderedLines(set.order), {}, ThreadBudget::forThisProcess(), out);
    EXPECT_EQ(out.error(), ENOSPC);
    EXPECT_EQ(sink.calls, 1);
  }
}

}  // namespace
}  // namespace vemra32
