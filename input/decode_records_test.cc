#include "input/decode_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "records/ordering.h"

namespace vemra32 {
namespace {

using namespace std::string_literals;

struct Made {
  std::vector<SortEntry> entries;
  std::vector<std::size_t> groups;
};

Made decodeEntries(std::string text, const Settings& settings, ThreadBudget budget) {
  DecodedEntries decoded = decodeEntries(text.data(), text.size(), budget, settings);
  EXPECT_FALSE(decoded.torn);
  const RecordEntries& records = decoded.records;
  return {std::vector<SortEntry>(records.entries.begin(), records.entries.end()), records.groups};
}

// The group an entry belongs in: its first key byte, counted from the other
// end in reverse order.
std::size_t groupOf(const SortEntry& entry, const Settings& settings) {
  auto byte = static_cast<std::size_t>(entry.head >> 56);
  return settings.reverseOrder ? 255 - byte : byte;
}

// What grouped decoding must give: the entries of the records in input
// order, moved by group without changing their order within one, and where
// every group begins.
Made expectedGrouping(std::string text, const Settings& settings, ThreadBudget budget) {
  DecodedLines decoded = decodeLines(text.data(), text.size(), budget);
  EXPECT_FALSE(decoded.torn);
  Made made;
  for (LineRef line : decoded.lines) made.entries.push_back(entryOf(text, line, settings));
  std::stable_sort(made.entries.begin(), made.entries.end(),
                   [&](const SortEntry& a, const SortEntry& b) {
                     return groupOf(a, settings) < groupOf(b, settings);
                   });
  made.groups.assign(257, 0);
  for (const SortEntry& e : made.entries) ++made.groups[groupOf(e, settings) + 1];
  std::partial_sum(made.groups.begin(), made.groups.end(), made.groups.begin());
  return made;
}

// Several megabytes of short lines with every first byte, so that decoding
// cuts the text into pieces; carriage returns in one part only, so that some
// pieces have them and others not.
std::string manyPiecesOfText() {
  std::mt19937 random(17);
  std::string text;
  while (text.size() < (std::size_t{6} << 20)) {
    const std::size_t length = random() % 12;
    for (std::size_t i = 0; i < length; ++i) {
      auto byte = static_cast<char>(random() % 256);
      text += byte == '\r' ? 'r' : byte;
    }
    if (text.size() > (std::size_t{3} << 20) && text.size() < (std::size_t{4} << 20)) text += '\r';
    text += '\n';
  }
  return text;
}

// Whole-line keys are grouped by their first byte while they are made, in
// key order (falling with reverse order), from one piece or many.
TEST(DecodeRecords, GroupsWholeLineKeysByFirstByteInInputOrderWithinAGroup) {
  Settings reverse;
  reverse.reverseOrder = 1;
  const std::string texts[] = {
      "",
      "b\na\nb2\n\n\x00z\n\xff\n\n"s,
      "no final line feed\nzz",
      "\r\nq\r\n\r\nb\r\n",
      std::string(5000, 'x') + "\n" + std::string(4095, 'y') + "w\n",  // cut into pieces
      manyPiecesOfText(),
  };
  for (const Settings& settings : {Settings{}, reverse}) {
    for (const std::string& text : texts) {
      for (std::size_t threads : {1, 4}) {
        SCOPED_TRACE(std::to_string(text.size()) + " bytes, " + std::to_string(threads) +
                     " threads, reverse " + std::to_string(settings.reverseOrder));
        const ThreadBudget budget = ThreadBudget::fixed(threads);
        Made made = decodeEntries(text, settings, budget);
        Made expected = expectedGrouping(text, settings, budget);
        ASSERT_EQ(made.entries.size(), expected.entries.size());
        for (std::size_t i = 0; i < made.entries.size(); ++i) {
          ASSERT_EQ(made.entries[i].head, expected.entries[i].head) << "entry " << i;
          ASSERT_EQ(made.entries[i].place, expected.entries[i].place) << "entry " << i;
        }
        EXPECT_EQ(made.groups, expected.groups);
      }
    }
  }
}

// Keys found inside the line, numeric keys and dropped records keep the
// entries in input order.
TEST(DecodeRecords, OtherKeysComeInInputOrderWithoutGroups) {
  const Settings ungrouped[] = {{.skipFields = 1},
                                {.numericKeys = 1},
                                {.virusList = 1},
                                {.numericKeys = 1, .passwordKeys = 1}};
  const std::string text = "b 2\na 1\n\nc 3\n";
  for (const Settings& settings : ungrouped) {
    Made made = decodeEntries(text, settings, ThreadBudget::fixed(1));
    EXPECT_TRUE(made.groups.empty());
    ASSERT_EQ(made.entries.size(), 4u);
    for (std::size_t i = 1; i < made.entries.size(); ++i) {
      EXPECT_LT(made.entries[i - 1].offset(), made.entries[i].offset());
    }
  }
}

}  // namespace
}  // namespace vemra32
