// The radix sort of byte keys against std::sort by ByteKeyLess, the order it
// must give, on keys shaped to reach every step: prefixes that end inside and
// at the edge of the cached eight bytes, NUL bytes against ended keys, long
// shared beginnings, heavy repeats, and runs big enough for the parallel
// steps.
#include "records/sort/byte_key_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/thread_budget.h"
#include "records/sort_entry.h"

namespace vemra32 {
namespace {

// Keys laid out one after another in one text, each with its entry.
struct Keys {
  std::string text;
  std::vector<SortEntry> entries;

  // The line is `before` followed by the key.
  void add(std::string_view key, std::string_view before = {}) {
    LineRef line(text.size(), static_cast<std::uint32_t>(before.size() + key.size()));
    text.append(before).append(key);
    auto keyOffset = static_cast<std::uint32_t>(before.size());
    entries.push_back({byteHead(key), placeOf(line, keyOffset)});
  }
};

// The lines in the order of `entries`. Equal keys that are whole lines are
// lines of the same bytes, so only the position of a line whose key starts
// later is part of the order.
std::vector<std::string> listed(const Keys& keys, const std::vector<SortEntry>& entries) {
  std::vector<std::string> lines;
  lines.reserve(entries.size());
  for (const SortEntry& e : entries) {
    std::string line(e.line().in(keys.text));
    if (e.keyOffset() != 0) line += " @" + std::to_string(e.offset());
    lines.push_back(std::move(line));
  }
  return lines;
}

// Sorts the entries as one bucket on `threads` threads (one: on the calling
// thread alone) and checks that the order and the heads are ByteKeyLess's.
void expectSortedAsByteKeyLess(const Keys& keys, bool reverse, std::size_t threads) {
  std::vector<SortEntry> expected = keys.entries;
  const char* text = keys.text.data();
  if (reverse) {
    std::sort(expected.begin(), expected.end(), ByteKeyLess<true>{text});
  } else {
    std::sort(expected.begin(), expected.end(), ByteKeyLess<false>{text});
  }
  std::vector<SortEntry> sorted = keys.entries;
  const std::size_t oneBucket[] = {0, sorted.size()};
  sortByteKeyBuckets(ThreadBudget(threads), sorted.data(), oneBucket, text, reverse);
  ASSERT_EQ(listed(keys, sorted), listed(keys, expected))
      << (reverse ? "reversed" : "ascending") << ", " << threads << " threads";
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    ASSERT_EQ(sorted[i].head, byteHead(sorted[i].key(text))) << "head of entry " << i;
  }
}

void expectBothDirections(const Keys& keys, std::size_t threads = 1) {
  expectSortedAsByteKeyLess(keys, false, threads);
  expectSortedAsByteKeyLess(keys, true, threads);
}

using namespace std::string_view_literals;

TEST(SortByteKeys, PrefixesNulBytesAndRepeatsAroundTheCachedBytes) {
  // Proper prefixes of one another that end before, at and after the eight
  // cached bytes, and NUL bytes where a shorter key has ended (the zero
  // padding of a head must not make them equal). Three copies make a run
  // that is sorted by comparison at once, twelve one that takes radix steps
  // first.
  const std::string_view base = "abcdefgh\0ijklmnop\0qrstuvwxyz"sv;
  for (int copies : {3, 12}) {
    Keys keys;
    for (int round = 0; round < copies; ++round) {
      for (std::size_t length = 0; length <= base.size(); ++length) {
        keys.add(base.substr(0, length));
      }
      keys.add("abcdefgh\0\0"sv);
      keys.add("abcdefgh\xff"sv);
      keys.add("abc\0"sv);
      keys.add("abc\0\0\0\0\0\0"sv);
      keys.add("abd"sv);
      keys.add("\x80"sv);
    }
    expectBothDirections(keys);
  }
}

TEST(SortByteKeys, RunsThatTakeRadixStepsAtEveryDepth) {
  // A thousand keys that share their first 0 to 80 bytes in groups, so that
  // runs are big enough for radix steps after several reloads of the heads.
  std::mt19937_64 random(7);
  std::string stem(90, 'x');
  for (std::size_t i = 0; i < stem.size(); ++i) stem[i] = static_cast<char>('a' + random() % 3);
  Keys keys;
  for (int i = 0; i < 1000; ++i) {
    std::string key = stem.substr(0, random() % 81);
    std::size_t tail = random() % 4;
    for (std::size_t k = 0; k < tail; ++k) key += static_cast<char>("ab\0\xe1"[random() % 4]);
    keys.add(key);
  }
  expectBothDirections(keys);
}

// Lines as in source code and its documentation: indentation, a few
// beginnings that most lines share, long equal comment rules, and many
// copies of the same short lines.
Keys textLikeKeys(std::size_t count, std::uint64_t seed) {
  static constexpr std::string_view Beginnings[] = {
      "#include <", "#define ", " * ", "return ", "}", "};", "", "if (", "//===----------===//"};
  std::mt19937_64 random(seed);
  std::vector<std::string> pool;
  for (int i = 0; i < 200; ++i) {
    std::string line(random() % 16, random() % 4 == 0 ? '\t' : ' ');
    line += Beginnings[random() % std::size(Beginnings)];
    std::size_t tail = random() % 12;
    for (std::size_t k = 0; k < tail; ++k) line += static_cast<char>('a' + random() % 4);
    pool.push_back(line);
  }
  Keys keys;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& line = pool[random() % pool.size()];
    keys.add(random() % 3 == 0 ? line + static_cast<char>('a' + random() % 26) : line);
  }
  return keys;
}

TEST(SortByteKeys, TextLikeLinesSerially) { expectBothDirections(textLikeKeys(20000, 11)); }

// The parallel steps take runs of at least 32768 entries; these inputs have
// runs of that size several steps deep, as indented lines do. The order
// must not depend on the number of threads.
TEST(SortByteKeys, TextLikeLinesInParallelForEveryThreadCount) {
  Keys keys = textLikeKeys(300000, 12);
  for (std::size_t threads : {1, 2, 3, 8}) expectBothDirections(keys, threads);
}

// Sorts the entries in the buckets of their first two key bytes, as the
// program does, on `threads` threads, and checks the order against
// ByteKeyLess.
void expectBucketsSortedAsByteKeyLess(const Keys& keys, bool reverse, std::size_t threads) {
  const char* text = keys.text.data();
  auto bucketOf = [reverse](const SortEntry& e) {
    auto top = static_cast<std::size_t>(e.head >> 48);
    return reverse ? 0xffff - top : top;
  };
  std::vector<SortEntry> sorted = keys.entries;
  std::stable_sort(sorted.begin(), sorted.end(), [&](const SortEntry& a, const SortEntry& b) {
    return bucketOf(a) < bucketOf(b);
  });
  std::vector<std::size_t> starts(0x10000 + 1, 0);
  for (const SortEntry& e : sorted) ++starts[bucketOf(e) + 1];
  for (std::size_t b = 0; b < 0x10000; ++b) starts[b + 1] += starts[b];
  std::vector<SortEntry> expected = keys.entries;
  if (reverse) {
    std::sort(expected.begin(), expected.end(), ByteKeyLess<true>{text});
  } else {
    std::sort(expected.begin(), expected.end(), ByteKeyLess<false>{text});
  }
  sortByteKeyBuckets(ThreadBudget(threads), sorted.data(), starts, text, reverse);
  ASSERT_EQ(listed(keys, sorted), listed(keys, expected))
      << (reverse ? "reversed" : "ascending") << ", " << threads << " threads";
}

// One bucket big enough for shared passes, whose chain of largest digits
// leaves other big digits waiting, beside many small buckets whose tasks stop
// to help with those passes: the order must not depend on the number of
// threads.
TEST(SortByteKeys, ABigBucketBesideManySmallOnesForEveryThreadCount) {
  Keys keys = textLikeKeys(300000, 13);
  std::mt19937_64 random(14);
  for (char second : {'x', 'y', 'z'}) {
    for (int i = 0; i < 40000; ++i) {
      std::string key = std::string("  ") + second;
      for (std::size_t k = random() % 11; k != 0; --k) key += static_cast<char>('a' + random() % 3);
      keys.add(key, i % 3 == 0 ? "b " : "");
    }
  }
  for (int i = 0; i < 40000; ++i) {
    std::string key(1 + random() % 12, ' ');
    for (char& c : key) c = static_cast<char>(random() % 256);
    keys.add(key);
  }
  for (std::size_t threads : {1, 2, 3, 8}) {
    expectBucketsSortedAsByteKeyLess(keys, false, threads);
    expectBucketsSortedAsByteKeyLess(keys, true, threads);
  }
}

TEST(SortByteKeys, EqualKeysComeInInputOrderAlsoFromReversedInput) {
  // The entries arrive in descending position: the sort must put every run
  // of equal keys back in input order, where the lines differ before their
  // keys (as with a later field for key) and also where their keys are whole
  // lines among lines that are not.
  static constexpr std::string_view Keys5[] = {"  }", "", "  } x", "  } // end of namespace",
                                               "  } // end of namespace"};
  static constexpr std::string_view Before[] = {"a ", "b ", "", "c  "};
  Keys keys;
  for (int i = 0; i < 100000; ++i) keys.add(Keys5[i % 5], Before[i % 7 % 4]);
  std::reverse(keys.entries.begin(), keys.entries.end());
  expectBothDirections(keys);
  expectBothDirections(keys, 4);
}

TEST(SortByteKeys, EqualKeysInSmallRunsComeInInputOrder) {
  // Keys that come in twos and threes behind different text, which agree
  // beyond their heads, arriving in descending position: the ties of small
  // runs must put the copies back in input order.
  Keys keys;
  for (int i = 0; i < 300; ++i) {
    std::string key = "a shared beginning " + std::to_string(i);
    for (int copy = 0; copy < 2 + i % 2; ++copy) keys.add(key, std::string(copy + 1, 'x') + " ");
  }
  std::reverse(keys.entries.begin(), keys.entries.end());
  expectBothDirections(keys);
}

TEST(SortByteKeys, RepeatedWholeLinesComeOutAsTheSameBytes) {
  // Equal keys that are their whole lines may stay in any order among
  // themselves; the lines still come out grouped and in key order.
  static constexpr std::string_view Lines[] = {"}", "", "#endif", "  return 0;", "}"};
  Keys keys;
  for (int i = 0; i < 100000; ++i) keys.add(Lines[i % 5]);
  std::reverse(keys.entries.begin(), keys.entries.end());
  expectBothDirections(keys);
  expectBothDirections(keys, 4);
}

}  // namespace
}  // namespace vemra32
