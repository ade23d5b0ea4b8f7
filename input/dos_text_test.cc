#include "input/dos_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "common/settings.h"

namespace vemra32 {
namespace {

using namespace std::string_literals;

std::string dropped(std::string text) {
  text.resize(dropCarriageReturns(text.data(), text.size()));
  return text;
}

std::vector<std::string> pieces(std::string_view text) {
  std::vector<std::string> result;
  forEachRecord(text, [&](std::size_t offset, std::size_t length) {
    result.emplace_back(text.substr(offset, length));
  });
  return result;
}

// Bytes that differ from position to position, so that a piece taken from the
// wrong offset shows.
std::string pattern(std::size_t length) {
  std::string text(length, '\0');
  for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + i % 23);
  return text;
}

TEST(DropCarriageReturns, DropsEachCrAndKeepsTheByteAfterIt) {
  struct Case {
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"", ""},
      {"plain\n", "plain\n"},
      {"a\r\nb\r\n", "a\nb\n"},
      {"lone\rcr", "lonecr"},
      {"a\r\r\n", "a\r\n"},  // CR CR LF keeps one CR
      {"\r\r\r\n", "\r\n"},  // the third CR is dropped, its LF kept
      {"end\r", "end"},      // a CR at the end is dropped
      {"\r", ""},
      {"\r\r", "\r"},  // the second CR is the byte after the first
      {"x\r\r\r", "x\r"},
      {"\r\ra\r\rb", "\ra\rb"},
      {"n\0u\r\0l"s, "n\0u\0l"s},  // NUL bytes are kept, also right after a CR
      {"\r\x1a", "\x1a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input));
    EXPECT_EQ(dropped(c.input), c.expected);
  }
}

// Byte-at-a-time statement of the rule, checked against random text with CRs
// near each other, at the ends and far apart.
TEST(DropCarriageReturns, AgreesWithTheByteRuleOnRandomText) {
  auto model = [](const std::string& in) {
    std::string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
      if (in[i] == '\r') {
        if (++i == in.size()) break;
      }
      out += in[i];
    }
    return out;
  };
  std::mt19937 random(12345);
  const char alphabet[] = {'a', 'b', '\r', '\r', '\n', '\0'};
  for (int round = 0; round < 2000; ++round) {
    std::string text(random() % 300, 'x');
    for (char& c : text) {
      c = random() % 4 == 0 ? alphabet[random() % sizeof alphabet]
                            : static_cast<char>('c' + random() % 20);
    }
    SCOPED_TRACE(testing::PrintToString(text));
    ASSERT_EQ(dropped(text), model(text));
  }
}

TEST(ForEachRecord, LinesEndAtLineFeedsWhichAreRemoved) {
  struct Case {
    std::string text;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"", {}},
      {"\n", {""}},
      {"\n\n", {"", ""}},
      {"a\nb\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},  // a last line without LF keeps all its bytes
      {"a\n\nb\n", {"a", "", "b"}},
      {"nul\0in\0line\n\0\n"s, {"nul\0in\0line"s, "\0"s}},
      {"cr\r\n", {"cr\r"}},  // a kept CR is text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(pieces(c.text), c.expected);
  }
}

// The lengths of the pieces, for short failure messages.
std::string lengthsOf(const std::vector<std::string>& pieces) {
  std::string text;
  for (const std::string& piece : pieces) text += std::to_string(piece.size()) + " ";
  return text;
}

// A line of L bytes with a line feed gives floor(L/4095)+1 pieces, without one
// (at the end of the input) ceil(L/4095); the pieces are full 4095-byte runs,
// then the rest.
TEST(ForEachRecord, LongLinesBecomePiecesOfAtMost4095Bytes) {
  ASSERT_EQ(MaxPieceBytes, 4095);
  for (std::size_t length : {1, 4094, 4095, 4096, 8189, 8190, 8191, 12285, 12286}) {
    const std::string line = pattern(length);
    for (bool lineFeed : {true, false}) {
      SCOPED_TRACE("length " + std::to_string(length) + (lineFeed ? " with LF" : " at the end"));
      std::vector<std::string> expected;
      for (std::size_t at = 0; at < length; at += 4095) expected.push_back(line.substr(at, 4095));
      if (lineFeed && length % 4095 == 0) expected.emplace_back();
      ASSERT_EQ(expected.size(), lineFeed ? length / 4095 + 1 : (length + 4094) / 4095);
      if (lineFeed) expected.emplace_back("next");
      std::vector<std::string> got = pieces(lineFeed ? line + "\nnext\n" : line);
      EXPECT_TRUE(got == expected)
          << "got " << lengthsOf(got) << "expected " << lengthsOf(expected);
    }
  }
}

TEST(ForEachRecord, ExactlyFullLineThenLineFeedGivesAnEmptyRecord) {
  const std::string full(4095, 'f');
  EXPECT_EQ(pieces(full + "\n"), (std::vector<std::string>{full, ""}));
  EXPECT_EQ(pieces(full), (std::vector<std::string>{full}));
}

TEST(ForEachRecord, DroppedCarriageReturnsDoNotCountTowardTheLimit) {
  const std::string line(4094, 'c');
  EXPECT_EQ(pieces(dropped(line + "\r\n")), (std::vector<std::string>{line}));
  const std::string full(4095, 'c');
  EXPECT_EQ(pieces(dropped(full + "\r\n")), (std::vector<std::string>{full, ""}));
  // CRs spread through a line vanish before it is cut.
  std::string spread;
  for (int i = 0; i < 4094; ++i) spread += "\rc";
  EXPECT_EQ(pieces(dropped(spread + "\r\n")), (std::vector<std::string>{line}));
}

// Records as a plain reading of the rules gives them: up to each line feed,
// cut every MaxPieceBytes, and what follows the last line feed.
std::vector<std::string> modelPieces(std::string_view text) {
  std::vector<std::string> result;
  while (!text.empty()) {
    std::size_t lineFeed = text.find('\n');
    std::size_t line = lineFeed == std::string_view::npos ? text.size() : lineFeed;
    std::size_t taken = std::min<std::size_t>(line, MaxPieceBytes);
    result.emplace_back(text.substr(0, taken));
    if (taken == line && lineFeed != std::string_view::npos) ++taken;
    text.remove_prefix(taken);
  }
  return result;
}

// The scan looks at a stretch of bytes at a time: a line feed at any place
// of a stretch, stretches with several or none, and text that ends inside
// one or right after it.
TEST(ForEachRecord, AgreesWithAPlainReadingAtEveryPlaceInAStretch) {
  std::vector<std::string> texts;
  for (std::size_t at = 0; at < 2 * LineFeedStretch + 3; ++at) {
    std::string text = pattern(2 * LineFeedStretch + 3);
    text[at] = '\n';
    texts.push_back(text);
    texts.push_back(text.substr(0, at + 1));
  }
  std::mt19937 random(5);
  for (int i = 0; i < 300; ++i) {
    std::string text = pattern(random() % (5 * LineFeedStretch));
    for (char& byte : text) {
      if (random() % 9 == 0) byte = '\n';
    }
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    ASSERT_EQ(pieces(text), modelPieces(text)) << testing::PrintToString(text);
  }
}

// The count must be the number of records forEachRecord gives: line feeds
// in clusters and apart, lines around the 4095-byte limit, which a stretch
// of the scan may end inside or at, and text without a final line feed.
TEST(CountRecords, IsTheNumberOfRecordsForEachRecordGives) {
  std::mt19937 random(7);
  std::vector<std::string> texts = {"",
                                    "\n",
                                    "a",
                                    "\n\n\n",
                                    std::string(4095, 'x'),
                                    std::string(4095, 'x') + "\n",
                                    std::string(8190, 'y') + "\nz"};
  for (int i = 0; i < 300; ++i) {
    std::string text;
    const int lines = static_cast<int>(random() % 40);
    for (int line = 0; line < lines; ++line) {
      const std::size_t length = random() % 3 == 0 ? 4080 + random() % 30 : random() % 20;
      text += pattern(length);
      if (random() % 8 != 0) text += '\n';
    }
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    ASSERT_EQ(countRecords(text), pieces(text).size()) << "text of " << text.size() << " bytes";
  }
}

// Records as read, for a text that is plain, and their number; nullopt
// where the scan finds it is not.
std::optional<std::vector<std::string>> plainPieces(std::string_view text) {
  std::vector<std::string> result;
  auto emit = [&](std::size_t offset, std::size_t length) {
    result.emplace_back(text.substr(offset, length));
  };
  if (!scanRecords<Cut::CrLf, Stop::UnlessPlain>(text, emit)) return std::nullopt;
  std::vector<std::string> again;
  scanRecords<Cut::CrLf>(text, [&](std::size_t offset, std::size_t length) {
    again.emplace_back(text.substr(offset, length));
  });
  EXPECT_EQ(again, result) << "a plain text is cut alike, checked or not";
  EXPECT_EQ(countPlainRecords(text), std::optional<std::size_t>(result.size()));
  // The check for text without marks refuses every carriage return.
  const bool unmarked = text.find('\r') == std::string_view::npos;
  EXPECT_EQ(countRecordsAsRead<Cut::Decoded>(text),
            unmarked ? std::optional(result.size()) : std::nullopt);
  return result;
}

// Text without carriage returns, and DOS text (CR LF line ends), is plain:
// it gives, as read, the records of its decoded form, also where a carriage
// return ends one stretch of the scan and its line feed begins the next, or
// where a line of 4094 or 4095 bytes ends in CR LF (the dropped CR does not
// count). A Ctrl-Z anywhere, a lone carriage return, CR CR LF or a carriage
// return at the end make it not plain, in any quarter of a stretch, in the
// last, or in the bytes after the last whole stretch.
TEST(PlainText, IsCutAsItsDecodedFormAndAnyOtherIsRefused) {
  std::mt19937 random(11);
  std::vector<std::string> texts = {"",
                                    "\n",
                                    "\r\n",
                                    "a\r\n\r\nb",
                                    std::string(4094, 'x') + "\r\n",
                                    std::string(4095, 'x') + "\r\n",
                                    std::string(4096, 'x') + "\r\n"};
  for (std::size_t at = 0; at < 2 * LineFeedStretch; ++at) {
    std::string text = pattern(2 * LineFeedStretch + 5);
    text.replace(at, 2, "\r\n");
    texts.push_back(text);
  }
  for (int i = 0; i < 200; ++i) {
    std::string text;
    const int lines = static_cast<int>(random() % 30);
    for (int line = 0; line < lines; ++line) {
      text += pattern(random() % 4 == 0 ? 4090 + random() % 10 : random() % 40);
      if (random() % 6 != 0) text += random() % 2 == 0 ? "\r\n" : "\n";
    }
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE("text of " + std::to_string(text.size()) + " bytes");
    ASSERT_EQ(plainPieces(text), std::optional(pieces(dropped(text))));
    if (text.empty()) continue;
    const std::size_t stretch = LineFeedStretch;
    for (std::size_t at : {std::size_t{0}, std::size_t{17}, std::size_t{38}, stretch - 1,
                           text.size() / 2, text.size() - 1, text.size() - text.size() % stretch}) {
      if (at >= text.size()) continue;
      for (std::string_view mark : {"\x1a", "\r", "\r\r\n"}) {
        std::string marked = text;
        marked.replace(at, std::min(mark.size(), marked.size() - at), mark);
        if (mark == "\r" && at + 1 < marked.size() && marked[at + 1] == '\n') marked[at + 1] = 'x';
        EXPECT_EQ(plainPieces(marked), std::nullopt)
            << testing::PrintToString(mark) << " at " << at;
      }
    }
  }
  EXPECT_EQ(countPlainRecords("end\r"), std::nullopt);
  EXPECT_EQ(countRecordsAsRead<Cut::Decoded>("\r\n"), std::nullopt);
  EXPECT_EQ(countPlainRecords("\x1a"), std::nullopt);
  EXPECT_EQ(countPlainRecords(""), std::optional<std::size_t>(0));
}

}  // namespace
}  // namespace vemra32
