#include "input/decode_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "input/dos_text.h"
#include "records/ordering.h"
#include "tests/reference/ordering_oracle.h"

namespace vemra32 {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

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

// The records a decoder made, as the bytes they name, in the order made.
using Records = std::vector<std::string_view>;

enum class Decoder { Lines, EntriesInInputOrder, GroupedEntries };
constexpr Decoder Decoders[] = {Decoder::Lines, Decoder::EntriesInInputOrder,
                                Decoder::GroupedEntries};

std::string nameOf(Decoder decoder) {
  switch (decoder) {
    case Decoder::Lines:
      return "lines";
    case Decoder::EntriesInInputOrder:
      return "entries in input order";
    case Decoder::GroupedEntries:
      return "grouped entries";
  }
  return "";
}

// Decodes `text` with `decoder`, running `betweenPasses` after its first pass;
// the records, or nullopt where the result is torn (and then empty).
std::optional<Records> decodeWith(
    Decoder decoder, std::string& text, ThreadBudget budget,
    const std::function<void()>& betweenPasses = [] {}) {
  Records records;
  if (decoder == Decoder::Lines) {
    LineDecoder lines(text.data(), text.size(), budget);
    betweenPasses();
    DecodedLines decoded = lines.decode();
    if (decoded.torn) {
      EXPECT_TRUE(decoded.lines.empty());
      return std::nullopt;
    }
    for (LineRef line : decoded.lines) records.push_back(line.in(text));
    return records;
  }
  const Settings settings =
      decoder == Decoder::GroupedEntries ? Settings{} : Settings{.skipFields = 1};
  EntryDecoder entries(text.data(), text.size(), budget, settings);
  betweenPasses();
  DecodedEntries decoded = entries.decode();
  if (decoded.torn) {
    EXPECT_TRUE(decoded.records.entries.empty() && decoded.records.groups.empty());
    return std::nullopt;
  }
  for (const SortEntry& entry : decoded.records.entries) records.push_back(entry.line().in(text));
  return records;
}

// The records `decoder` must make of `expected`, the records in input order.
Records inDecoderOrder(Records expected, Decoder decoder) {
  if (decoder != Decoder::GroupedEntries) return expected;
  auto firstByte = [](std::string_view record) {
    return record.empty() ? 0 : static_cast<unsigned char>(record.front());
  };
  std::stable_sort(expected.begin(), expected.end(), [&](std::string_view a, std::string_view b) {
    return firstByte(a) < firstByte(b);
  });
  return expected;
}

// Where `made` and `expected` first differ; empty where they agree.
std::string firstDifference(const Records& made, const Records& expected) {
  const std::size_t common = std::min(made.size(), expected.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (made[i] != expected[i])
      return "record " + std::to_string(i) + " is \"" + std::string(made[i].substr(0, 40)) + "\"";
  }
  if (made.size() == expected.size()) return "";
  return std::to_string(made.size()) + " records instead of " + std::to_string(expected.size());
}

// Exactly `size` bytes of lines of up to `longest` bytes, line feed
// included, from `alphabet`; the last one ends in a line feed.
std::string linesOfSize(std::size_t size, std::size_t longest, std::string_view alphabet,
                        unsigned seed) {
  std::mt19937 random(seed);
  std::string text;
  text.reserve(size);
  while (text.size() < size) {
    const std::size_t length = std::min<std::size_t>(random() % longest + 1, size - text.size());
    for (std::size_t i = 1; i < length; ++i) text += alphabet[random() % alphabet.size()];
    text += '\n';
  }
  return text;
}

// Texts of several MiB are decoded in pieces, each cut at the first line feed
// from an even share of the text on (at present four pieces a thread, at most
// one a MiB): every record must come out whole and once, whichever way the
// cuts fall. The short last lines lie beyond the start of the last even
// share, where no cut may be sought: 7 MiB + 3 bytes leave 3 bytes beyond it
// in 4 and in 7 pieces, 8 MiB + 7 bytes leave 3 and 7 in 4 and in 8.
TEST(DecodeRecords, EveryRecordOfABigTextComesOutWholeOnceFromEveryDecoder) {
  constexpr std::size_t MiB = std::size_t{1} << 20;
  const std::string_view words = "abcdefgh ijklmnop qrst\xe4\x81\x00XYZ"sv;
  struct Case {
    const char* what;
    std::string input;
  };
  const Case cases[] = {
      {"a short last line without a line feed", linesOfSize(7 * MiB + 2, 80, words, 1) + "z"},
      {"lines across the cuts, longer than a record", linesOfSize(6 * MiB, 20000, words, 2)},
      {"carriage returns where the cuts fall", linesOfSize(6 * MiB + 1, 64, "ab\r\r\r", 3) + "z\r"},
      {"a Ctrl-Z right after a short last line",
       linesOfSize(8 * MiB + 5, 80, words, 4) + "zz" + CtrlZ + "more\nlines\n"},
  };
  for (const Case& c : cases) {
    const DecodedInput serial = decodeSerially(c.input);
    Records expected;
    for (LineRef line : serial.lines) expected.push_back(line.in(serial.text));
    const std::string text = c.input.substr(0, c.input.find(CtrlZ));  // as the reader stops
    for (Decoder decoder : Decoders) {
      const Records wanted = inDecoderOrder(expected, decoder);
      for (std::size_t threads = 1; threads <= 8; ++threads) {
        SCOPED_TRACE(std::string(c.what) + ", " + nameOf(decoder) + ", " + std::to_string(threads) +
                     " threads");
        std::string decoded = text;
        std::optional<Records> made = decodeWith(decoder, decoded, ThreadBudget::fixed(threads));
        ASSERT_TRUE(made.has_value());
        EXPECT_EQ(firstDifference(*made, wanted), "");
      }
    }
  }
}

// A view of a file holds the input's bytes as they are. Its first pass ends
// the text at the first Ctrl-Z, whichever piece holds it, and gives the view
// up, writing nothing to it, where a carriage return comes before that; one
// after it counts for nothing.
TEST(DecodeRecords, AViewEndsAtItsFirstCtrlZAndIsGivenUpForACarriageReturnBeforeIt) {
  constexpr std::size_t MiB = std::size_t{1} << 20;
  const std::string lines = linesOfSize(6 * MiB + 3, 80, "abcdefgh ijk\xe4"sv, 5);
  auto with = [&](std::initializer_list<std::pair<std::size_t, char>> bytes) {
    std::string text = lines;
    for (auto [at, byte] : bytes) text[at] = byte;
    return text;
  };
  struct Case {
    const char* what;
    std::string view;
    bool givenUp;
  };
  const Case cases[] = {
      {"no Ctrl-Z", lines, false},
      {"a Ctrl-Z in the first piece", with({{1000, CtrlZ}}), false},
      {"the first of two Ctrl-Zs, in a later piece", with({{5 * MiB, CtrlZ}, {3 * MiB + 1, CtrlZ}}),
       false},
      {"a Ctrl-Z as the last byte", with({{lines.size() - 1, CtrlZ}}), false},
      {"a Ctrl-Z as the first byte", with({{0, CtrlZ}, {10, '\r'}}), false},
      {"carriage returns only after the Ctrl-Z",
       with({{2 * MiB, CtrlZ}, {2 * MiB + 1, '\r'}, {5 * MiB, '\r'}}), false},
      {"a carriage return far on", with({{5 * MiB + 7, '\r'}}), true},
      {"a carriage return just before the Ctrl-Z", with({{4 * MiB, '\r'}, {4 * MiB + 1, CtrlZ}}),
       true},
  };
  for (const Case& c : cases) {
    const std::string stored = c.view.substr(0, c.view.find(CtrlZ));  // as the reader stops
    for (Decoder decoder : {Decoder::EntriesInInputOrder, Decoder::GroupedEntries}) {
      const Settings settings =
          decoder == Decoder::GroupedEntries ? Settings{} : Settings{.skipFields = 1};
      std::string read = stored;
      const std::optional<Records> wanted = decodeWith(decoder, read, ThreadBudget::fixed(1));
      ASSERT_TRUE(wanted.has_value());
      for (std::size_t threads : {1, 3, 8}) {
        SCOPED_TRACE(std::string(c.what) + ", " + nameOf(decoder) + ", " + std::to_string(threads) +
                     " threads");
        std::string view = c.view;
        std::optional<EntryDecoder> viewed =
            EntryDecoder::ofView(view.data(), view.size(), ThreadBudget::fixed(threads), settings);
        EXPECT_TRUE(view == c.view) << "nothing is written to a view";
        ASSERT_EQ(!viewed.has_value(), c.givenUp);
        if (!viewed) continue;
        EXPECT_EQ(viewed->textSize(), stored.size());
        DecodedEntries decoded = viewed->decode();
        ASSERT_FALSE(decoded.torn);
        Records made;
        for (const SortEntry& entry : decoded.records.entries) {
          made.push_back(entry.line().in(view));
        }
        EXPECT_EQ(firstDifference(made, *wanted), "");
      }
    }
  }
}

// A view of a file that someone else rewrites may change between the pass
// that counts the records and the one that makes them: the result is torn,
// not a set of records with some missing or unset.
TEST(DecodeRecords, ATextThatChangesBetweenThePassesIsTorn) {
  struct Case {
    const char* what;
    std::function<void(std::string&)> change;
    bool torn;
  };
  const Case cases[] = {
      {"unchanged", [](std::string&) {}, false},
      {"gains a line feed", [](std::string& text) { text[1] = '\n'; }, true},
      {"loses a line feed", [](std::string& text) { text[2] = 'x'; }, true},
  };
  for (const Case& c : cases) {
    for (Decoder decoder : Decoders) {
      SCOPED_TRACE(std::string(c.what) + ", " + nameOf(decoder));
      std::string text = "ab\nab\nab\n";
      std::optional<Records> made =
          decodeWith(decoder, text, ThreadBudget::fixed(1), [&] { c.change(text); });
      EXPECT_EQ(!made.has_value(), c.torn);
      if (made) {
        EXPECT_EQ(*made, Records({"ab", "ab", "ab"}));
      }
    }
  }
}

}  // namespace
}  // namespace vemra32
