// The '-p' ordering against the record tree where the prefix comparison is
// no total order: fields that begin other fields, empty fields, lines without
// a colon, '+N' moving the key away from the field, keys that tie in their
// first eight bytes, '-u' and '-r'; as small fixtures and as inputs large
// enough for the parallel path. The parts it is built from are checked
// against plain definitions.
#include "records/password/password_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/thread_budget.h"
#include "records/compare.h"
#include "records/key_rules.h"
#include "records/ordering.h"
#include "records/password/password_keys.h"
#include "records/password/tree_shape.h"
#include "tests/reference/ordering_oracle.h"
#include "tests/reference/tree_compare.h"

namespace vemra32 {
namespace {

using namespace std::string_literals;

// '-p' with every combination of '-u', '-r' and '+0' to '+2'.
std::vector<Settings> passwordOptionSets() {
  std::vector<Settings> sets;
  for (int skip = 0; skip <= 2; ++skip) {
    for (int unique = 0; unique <= 1; ++unique) {
      for (int reverse = 0; reverse <= 1; ++reverse) {
        sets.push_back(
            {.skipFields = skip, .uniqueOnly = unique, .reverseOrder = reverse, .passwordKeys = 1});
      }
    }
  }
  return sets;
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

struct Fixture {
  const char* what;
  std::vector<std::string> lines;
};

TEST(PasswordOrder, WritesWhatTheTreeWritesOnPrefixCases) {
  const Fixture fixtures[] = {
      {"a field that begins a later field", {"u:ab:1", "v:abcd:2", "w:ab:3", "x:abcd:4"}},
      {"a field placed before the fields it begins", {"v:abcd:2", "u:ab:1", "w:abc:3", "t:a:0"}},
      {"a digit and a letter against the colon after a field",
       {"a:xy:1", "b:xy0:2", "c:xy:3", "d:xyA:4", "e:xy9:5"}},
      {"empty fields and lines without a colon join the first line",
       {"r:zz:1", "s::2", "no colon", "t:zz:3", "::", "", "u:", ":a"}},
      {"an empty field on the first line", {"s::2", "r:zz:1", "q:zy:0", "s::3"}},
      {"a one-byte field first, then fields that begin with it",
       {"a:x:1", "b:xQ1w:2", "c:x:3", "d:xQ1w:4", "e:y:5", "f:x"}},
      {"one-byte fields after fields that begin with that byte",
       {"b:xQ1w:2", "d:xQ2w:4", "a:x:1", "c:x:3", "e:xQ:5"}},
      {"fields that share their first eight bytes",
       {"a:$1$abcde$fgh:1", "b:$1$abcde$fg:2", "c:$1$abcde$:3", "d:$1$abcde$fgh:4", "e:$1$abcd:5",
        "f:$1$abcde$fgh"}},
      {"fields of eight and nine bytes",
       {"a:12345678:1", "b:123456789:2", "c:12345678", "d:1234567"}},
      {"NUL bytes inside fields", {"a:p\0q:1"s, "b:p\0:2"s, "c:p:3", "d:p\0q:4"s, "e:p\0"s}},
      {"blanks inside fields, so that '+N' cuts the key short",
       {"a:x y z:1", "b:x y:2", "c:x yz:3", "d:y z:4", "e:x y z:1", "f: x", "g:x  y"}},
      {"equal keys after '+1' from fields of different lengths",
       {"a:p q:k", "b:pp q:k", "c:p  q:k", "d:q:k", "e:pp q:k"}},
      {"equal keys after '+1', only the later one reaching a longer key",
       {"c:zz q:kz", "a:pp q:k", "b:p q:k"}},
      {"a line that is only a colon and a field", {":", ":a", "::", ":a:", "a", ":ab"}},
      {"empty lines, the only empty keys, among the other members of the first line's chain",
       {"r:zz:1", "", "s::2", "", "", "t::3", "", "v:zz:1"}},
      {"an empty line first, then empty lines and empty fields",
       {"", "a::1", "", "b:x:2", "", "c::3"}},
      {"empty lines and lines without a colon, all empty keys",
       {"r:zz:1", "", "u", "s::2", "", "x"}},
      {"only empty lines", {"", "", "", ""}},
  };
  for (const Fixture& fixture : fixtures) {
    std::string bytes = joinLines(fixture.lines);
    for (const Settings& settings : passwordOptionSets()) {
      EXPECT_EQ(listFast(bytes, settings), listByTree(decodeSerially(bytes), settings))
          << fixture.what << ", options " << describeOptions(settings);
    }
  }
}

// Password-file lines whose fields come from a tiny alphabet, so that fields
// begin one another often; with one-byte, empty and long shared fields, and
// lines without a colon.
// With `sharedStart`, every field begins with the same bytes, so that one
// bucket of the sort holds nearly all records.
std::vector<std::string> passwordFile(std::mt19937_64& random, std::size_t count,
                                      std::string_view sharedStart = "") {
  auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  auto word = [&](std::string_view alphabet, std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += alphabet[below(alphabet.size())];
    return text;
  };
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t kind = below(100);
    std::string field;
    if (kind < 50) {
      field = word("ab0", 1 + below(13));
    } else if (kind < 60) {
      field = "x";
    } else if (kind < 65) {
      field = "*";
    } else if (kind < 75) {
      field = "$1$" + word("ab", 5) + "$" + word("ab0", below(6));
    } else if (kind < 80) {
      field = word("a b", 1 + below(6));
    } else if (kind < 85 && !lines.empty()) {
      lines.push_back(lines[below(lines.size())]);
      continue;
    } else if (kind < 90) {
      lines.push_back(word("ab ", below(5)));  // no colon
      continue;
    }
    lines.push_back(word("uv", 1 + below(2)) + ":" + std::string(sharedStart) + field + ":" +
                    word("1:a ", below(4)));
  }
  return lines;
}

TEST(PasswordOrder, WritesWhatTheTreeWritesOnLargeInputs) {
  std::mt19937_64 random(0x9a55);
  const std::size_t usable = ThreadBudget::forThisProcess().threads();
  for (const Settings& settings : passwordOptionSets()) {
    std::string bytes = joinLines(passwordFile(random, 40000, settings.reverseOrder ? "$1$" : ""));
    std::string reference = listByTree(decodeSerially(bytes), settings);
    for (std::size_t threads :
         {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{8}, usable}) {
      EXPECT_TRUE(listFast(bytes, settings, ThreadBudget::fixed(threads)) == reference)
          << "options " << describeOptions(settings) << ", " << threads << " threads";
    }
  }
}

// Where the empty lines hold the only empty keys, the sort of a big input may
// leave them in any order and name them all by one line; their places in
// the chains must still follow the input.
TEST(PasswordOrder, KeepsEmptyLinesInInputOrderInLargeInputs) {
  std::mt19937_64 random(0xe3b7);
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < 40000; ++i) {
    std::size_t kind = random() % 10;
    if (kind < 2) {
      lines.emplace_back();
    } else if (kind < 4) {
      std::string number = std::to_string(i);
      lines.push_back(std::string("u").append(number).append("::").append(number));
    } else {
      std::string field(1 + random() % 3, "abx"[random() % 3]);
      lines.push_back(std::string("u:").append(field).append(":").append(std::to_string(i)));
    }
  }
  std::string bytes = joinLines(lines);
  for (int reverse = 0; reverse <= 1; ++reverse) {
    Settings settings{.reverseOrder = reverse, .passwordKeys = 1};
    std::string reference = listByTree(decodeSerially(bytes), settings);
    for (std::size_t threads : {1, 2, 5, 8}) {
      EXPECT_TRUE(listFast(bytes, settings, ThreadBudget::fixed(threads)) == reference)
          << "options " << describeOptions(settings) << ", " << threads << " threads";
    }
  }
}

// Sort entries for keys given as whole lines "user:field...", made as
// decoding makes them.
struct EntryFixture {
  std::string text;
  LineList lines;
  std::vector<SortEntry> entries;

  EntryFixture(const std::vector<std::string>& keys, const Settings& settings) {
    for (const std::string& line : keys) {
      lines.push_back(LineRef(text.size(), static_cast<std::uint32_t>(line.size())));
      text += line + "\n";
    }
    for (LineRef line : lines) entries.push_back(entryOf(text, line, settings));
  }
};

// The cut length, whether two keys agree at it, and the longest cut length at
// which two keys agree, as the tree's own comparisons define them, for keys
// around the eight bytes an entry holds.
TEST(PasswordKeys, AgreeWithTheTreesComparisons) {
  const std::vector<std::string> lines = {
      "u:",
      "u:a",
      "u:a:",
      "u:ab",
      "u:ab:c",
      "u:abc:d",
      "u:1234567",
      "u:12345678",
      "u:12345678:",
      "u:123456789",
      "u:12345679",
      "u:1234567\0"s,
      "u:1234567\0:"s,
      "u:abcdefghijk",
      "u:abcdefghijj:",
      "u:abcdefghijk:",
      "u:a b:c",
      "u:a bc",
      "u:abcdefg:",
      "u:ab:cdefghij",
      "no colon",
      "",
  };
  for (int skip = 0; skip <= 1; ++skip) {
    Settings settings{.skipFields = skip, .passwordKeys = 1};
    EntryFixture fixture(lines, settings);
    PasswordKeys keys(fixture.text.data(), settings);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const SortEntry& a = fixture.entries[i];
      KeyLocation located = locateKey(fixture.lines[i].in(fixture.text), settings);
      ASSERT_EQ(keys.of(a), located.key);
      auto field = static_cast<std::uint32_t>(located.passwordKeyLength);
      std::uint32_t cut = std::min<std::uint32_t>(field, keys.of(a).size() + 1);
      EXPECT_EQ(keys.cutLength(a), cut) << lines[i] << ", +" << skip;
      for (std::uint32_t limit = 0; limit <= 20; ++limit) {
        EXPECT_EQ(keys.cutExceeds(a, limit), cut > limit)
            << lines[i] << ", +" << skip << ", limit " << limit;
      }
      for (std::size_t j = 0; j < lines.size(); ++j) {
        const SortEntry& b = fixture.entries[j];
        std::string_view keyA = keys.of(a);
        std::string_view keyB = keys.of(b);
        std::string context = lines[i] + " against " + lines[j] + ", +" + std::to_string(skip);
        EXPECT_EQ(keys.agreeOnCut(a, keys.cutLength(a), b),
                  comparePrefix(keyA, keyB, located.passwordKeyLength) == 0)
            << context;
        std::uint32_t agreeing = keys.agreeingCut(a, b);
        for (std::int32_t prefix = 0; prefix <= 20; ++prefix) {
          bool agree = comparePrefix(keyA, keyB, prefix) == 0;
          EXPECT_EQ(agree, static_cast<std::uint32_t>(prefix) <= agreeing)
              << context << ", cut " << prefix;
        }
        EXPECT_EQ(agreeing == AnyCut, keyA == keyB) << context;
      }
    }
  }
}

// The search for Linked and other placements reads 32 placements a word:
// sizes around word ends, Linked positions none, few, dense or all, and the
// other placements beside them, whose codes share a bit with Linked's.
TEST(Placements, FindLinkedAgreesWithAScanOfEveryPosition) {
  std::mt19937 random(3);
  for (std::size_t size : {0, 1, 31, 32, 33, 64, 95, 257}) {
    for (unsigned linkedInEight : {0u, 1u, 6u, 8u}) {
      Placements placements(size);
      for (std::size_t at = 0; at < size; ++at) {
        unsigned other = random() % 3;  // TreeRecord, FollowsOwnKey or ToWalk
        auto placement = static_cast<Placement>(other == 2 ? 3 : other);
        if (random() % 8 < linkedInEight) placement = Placement::Linked;
        placements.set(at, placement);
      }
      for (bool linked : {true, false}) {
        for (std::size_t from = 0; from <= size; ++from) {
          std::size_t expected = from;
          while (expected < size && (placements[expected] == Placement::Linked) != linked)
            ++expected;
          EXPECT_EQ(placements.findLinked(from, linked), expected)
              << size << " positions, " << linkedInEight << " in 8 linked, from " << from
              << (linked ? ", linked" : ", not linked");
        }
      }
    }
  }
}

}  // namespace
}  // namespace vemra32
