#include "records/sort/distinct_key_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/thread_budget.h"

namespace vemra32 {
namespace {

struct Item {
  std::uint64_t key;
  std::uint32_t tag;  // travels with its key
};

struct KeyShape {
  std::string name;
  std::size_t count;
  std::uint64_t keyLimit;  // distinct keys drawn from [keyBase, keyBase + keyLimit)
  std::uint64_t keyBase;
};

// Around the size sorted by comparison, keys of one byte (a single step),
// classes that empty out or hold one item, and wide keys that share their
// high bits.
const KeyShape Shapes[] = {
    {"empty", 0, 10, 0},
    {"one item", 1, 10, 3},
    {"just compared", 32, 1000, 0},
    {"just distributed", 33, 1000, 0},
    {"one-byte keys", 256, 256, 0},
    {"dense small keys", 5000, 6000, 0},
    {"forty-bit keys", 60000, std::uint64_t{1} << 40, 0},
    {"shared high bits", 3000, 1 << 12, std::uint64_t{0x5a5} << 40},
    {"full 64 bits", 2000, UINT64_MAX, 0},
};

// On one thread, and on several with the first step's classes sorted in
// parallel however few the items.
TEST(DistinctKeySort, AgreesWithAnOrderedSetOnKeyShapes) {
  std::mt19937_64 random(5);
  for (const ThreadBudget budget : {ThreadBudget(), ThreadBudget::fixed(4)}) {
    for (const KeyShape& shape : Shapes) {
      SCOPED_TRACE(shape.name + ", " + std::to_string(budget.threads()) + " threads");
      std::set<std::uint64_t> keys;
      while (keys.size() < shape.count) {
        std::uint64_t draw = shape.keyLimit == UINT64_MAX ? random() : random() % shape.keyLimit;
        keys.insert(shape.keyBase + draw);
      }
      std::vector<Item> items;
      items.reserve(keys.size());
      for (std::uint64_t key : keys) items.push_back({key, static_cast<std::uint32_t>(key * 7)});
      std::shuffle(items.begin(), items.end(), random);
      sortByDistinctKeys(
          std::span(items), [](const Item& item) { return item.key; }, budget);
      ASSERT_EQ(items.size(), keys.size());
      auto key = keys.begin();
      for (std::size_t i = 0; i < items.size(); ++i, ++key) {
        ASSERT_EQ(items[i].key, *key) << "at " << i;
        ASSERT_EQ(items[i].tag, static_cast<std::uint32_t>(*key * 7)) << "at " << i;
      }
    }
  }
}

}  // namespace
}  // namespace vemra32
