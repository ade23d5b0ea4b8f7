/*
 * Checks the listing in two ways: against a stable sort of small random inputs, and on trees so
 * deep or chains so long that a recursive walk would run out of stack. The random test builds its
 * trees through RecordTree. The deep trees come from PathTree, which links the records directly,
 * and a smaller test confirms that RecordTree makes the same links from sorted input. Deep walks
 * run on a thread with a small stack and hand their results back through strings that are compared
 * after the thread is joined.
 */
#include "tests/reference/tree_listing.h"

#include <pthread.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "records/compare.h"
#include "records/key_rules.h"
#include "tests/reference/record_tree.h"

namespace vemra32 {
namespace {

using namespace std::string_view_literals;

std::string listed(const SortRecord* root, const Settings& settings) {
  std::string bytes;
  StringSink sink(&bytes);
  OutputStream out(sink, Buffering::Full);
  listRecords(root, settings, out);
  // With full buffering, bytes may still sit in the stream, so it is flushed before they are read.
  EXPECT_TRUE(out.flush());
  return bytes;
}

std::string listedLines(const Settings& settings, const std::vector<std::string_view>& lines) {
  RecordTree tree(settings);
  for (std::string_view line : lines) tree.insertLine(line);
  return listed(tree.root(), settings);
}

TEST(ListRecords, NullRootWritesNothing) { EXPECT_EQ(listed(nullptr, {}), ""); }

// For byte order the listing is a stable sort by key: groups ascending (or
// descending with reverseOrder), each group in input order, only its first
// line with uniqueOnly. Checked on random lines with many equal keys.
TEST(ListRecords, ByteOrderListingIsAStableSortByKey) {
  std::mt19937 random(2024);
  const std::string_view words[] = {"a", "b", "ab", "", "\xe1", "a b", "b\0"sv};
  for (int round = 0; round < 300; ++round) {
    // At least one field is skipped, so the number that starts each line is never part of the key.
    Settings settings{.skipFields = static_cast<std::int32_t>(1 + random() % 3),
                      .uniqueOnly = static_cast<std::int32_t>(random() % 2),
                      .reverseOrder = static_cast<std::int32_t>(random() % 2)};
    std::vector<std::string> lines(random() % 40);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      lines[i] = std::to_string(i);  // a first field that tells equal keys apart
      for (int w = static_cast<int>(random() % 4); w >= 0; --w)
        lines[i].append(" ").append(words[random() % 7]);
    }
    auto keyOf = [&](const std::string& line) { return skipKeyFields(line, settings.skipFields); };
    std::vector<std::string> sorted = lines;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const std::string& a, const std::string& b) {
      int order = compareBytes(keyOf(a), keyOf(b));
      // Strict in both directions: equal keys keep their input order even when descending, which
      // reversing an ascending result would not do.
      return settings.reverseOrder ? order > 0 : order < 0;
    });
    std::string expected;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
      // Sorting put equal keys side by side, so looking at the previous line is enough to spot a
      // repeat.
      bool repeated = i > 0 && keyOf(sorted[i]) == keyOf(sorted[i - 1]);
      if (!(settings.uniqueOnly && repeated)) expected += sorted[i] + "\r\n";
    }
    std::vector<std::string_view> views(lines.begin(), lines.end());
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_EQ(listedLines(settings, views), expected);
  }
}

// Runs `work` on a thread whose stack is 1 MiB, far too little for a walk
// that recursed once per level of the deep trees below.
void onSmallStack(const std::function<void()>& work) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, std::size_t{1} << 20), 0);
  pthread_t thread;
  auto run = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  // The thread gets the address of the caller's function object, which stays valid because this
  // function joins the thread before it returns. The const_cast only serves the void* parameter;
  // run casts back to const.
  ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)),
            0);
  pthread_attr_destroy(&attributes);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
}

std::vector<std::string> numberedLines(int count) {
  std::vector<std::string> lines;
  lines.reserve(count);
  char buffer[16];
  for (int i = 0; i < count; ++i) {
    // Zero padding makes byte order match number order for the counts used here.
    std::snprintf(buffer, sizeof buffer, "line %06d", i);
    lines.emplace_back(buffer);
  }
  return lines;
}

// The tree that already sorted input builds: one path of `greater` links
// (ascending input) or of `less` links (descending input), linked here
// directly because building it line by line costs n^2/2 comparisons.
class PathTree {
 public:
  PathTree(const std::vector<std::string>& ascendingLines, bool descendingInput)
      : records_(ascendingLines.size()) {
    for (std::size_t i = 0; i < records_.size(); ++i) {
      std::size_t line = descendingInput ? records_.size() - 1 - i : i;
      records_[i].text = records_[i].key = ascendingLines[line];
      if (i > 0) (descendingInput ? records_[i - 1].less : records_[i - 1].greater) = &records_[i];
    }
  }
  const SortRecord* root() const { return records_.empty() ? nullptr : records_.data(); }

 private:
  std::vector<SortRecord> records_;
};

// Same links, record by record, as the tree makes them.
bool sameShape(const SortRecord* a, const SortRecord* b) {
  while (a != nullptr && b != nullptr) {
    if (a->text != b->text || a->nextEqual != nullptr || b->nextEqual != nullptr) return false;
    if ((a->less == nullptr) != (b->less == nullptr)) return false;
    if ((a->greater == nullptr) != (b->greater == nullptr)) return false;
    a = a->less != nullptr ? a->less : a->greater;
    b = b->less != nullptr ? b->less : b->greater;
  }
  // At least one of the two is null here, so equality means that both paths ended together.
  return a == b;
}

TEST(ListRecords, SortedInputMakesOnePath) {
  // 2000 lines cost 2000 * 1999 / 2 = 1,999,000 comparisons per tree, cheap enough to insert them
  // one by one.
  const std::vector<std::string> lines = numberedLines(2000);
  Settings settings;
  for (bool descending : {false, true}) {
    SCOPED_TRACE(descending ? "descending" : "ascending");
    RecordTree tree(settings);
    if (descending) {
      for (auto line = lines.rbegin(); line != lines.rend(); ++line) tree.insertLine(*line);
    } else {
      for (const std::string& line : lines) tree.insertLine(line);
    }
    PathTree path(lines, descending);
    EXPECT_TRUE(sameShape(tree.root(), path.root()));
  }
}

TEST(ListRecords, SortedInputOfFiftyThousandLinesAtAnyDepth) {
  const std::vector<std::string> lines = numberedLines(50000);
  std::string expected;
  for (const std::string& line : lines) expected += line + "\r\n";
  std::string expectedReversed;
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) expectedReversed += *line + "\r\n";

  PathTree sorted(lines, false);
  PathTree reverseSorted(lines, true);
  const Settings ascending;
  const Settings reverse{.reverseOrder = 1};
  std::string up, upReversed, down, downReversed;
  onSmallStack([&] {
    // On the greater path the plain walk holds one pending record at a time, while the reversed
    // one pushes all 50,000 before its first write; on the less path it is the other way round.
    up = listed(sorted.root(), ascending);
    upReversed = listed(sorted.root(), reverse);
    down = listed(reverseSorted.root(), ascending);
    downReversed = listed(reverseSorted.root(), reverse);
  });
  EXPECT_TRUE(up == expected);
  EXPECT_TRUE(down == expected);
  EXPECT_TRUE(upReversed == expectedReversed);
  EXPECT_TRUE(downReversed == expectedReversed);
}

TEST(ListRecords, ChainOfThreeHundredThousandEqualKeysAtAnyDepth) {
  Settings byField{.skipFields = 1};
  RecordTree tree(byField);
  tree.insertLine("first 0");
  tree.insertLine("low -");
  std::string expected = "low -\r\nfirst 0\r\n";
  // Each of these lines ties with the root, so it costs one comparison and an append through
  // chainEnd, however long the chain has grown.
  for (int i = 0; i < 300000; ++i) {
    std::string line = std::to_string(i) + " 0";
    tree.insertLine(line);
    expected += line + "\r\n";
  }
  tree.insertLine("high 9");
  expected += "high 9\r\n";

  // Direction and uniqueOnly matter only while listing, so the tree built with byField serves both
  // calls.
  Settings uniqueReversed{.skipFields = 1, .uniqueOnly = 1, .reverseOrder = 1};
  std::string all, unique;
  onSmallStack([&] {
    all = listed(tree.root(), byField);
    unique = listed(tree.root(), uniqueReversed);
  });
  EXPECT_TRUE(all == expected) << "listed " << all.size() << " of " << expected.size() << " bytes";
  EXPECT_EQ(unique, "high 9\r\nfirst 0\r\nlow -\r\n");
}

}  // namespace
}  // namespace vemra32
