#include "records/sort/stable_key_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace vemra32 {
namespace {

// An item's key and where it stood before the sort, so that the order of
// equal keys can be checked.
struct Item {
  std::uint64_t key;
  std::uint32_t before;
};

struct KeyShape {
  std::string name;
  std::size_t count;
  std::uint64_t keyLimit;  // keys drawn from [0, keyLimit)
  std::uint64_t keyBase;   // added to every key
};

// Keys whose digits all items share (a constant high part, one value, a
// zero key) are the cases where passes are skipped; 40-bit keys need four.
const KeyShape Shapes[] = {
    {"empty", 0, 1, 0},
    {"one item", 1, 1000, 5},
    {"all equal", 500, 1, 77},
    {"all zero", 300, 1, 0},
    {"few distinct, many ties", 5000, 7, 0},
    {"one digit wide", 4000, 2048, 0},
    {"forty-bit keys", 20000, std::uint64_t{1} << 40, 0},
    {"shared high bits", 3000, 1 << 11, std::uint64_t{0x5a5} << 33},
    {"full 64 bits", 2000, UINT64_MAX, 0},
};

TEST(StableKeySort, AgreesWithStableSortOnKeyShapes) {
  std::mt19937_64 random(11);
  for (const KeyShape& shape : Shapes) {
    SCOPED_TRACE(shape.name);
    std::vector<Item> items(shape.count);
    for (std::size_t i = 0; i < items.size(); ++i) {
      std::uint64_t draw = shape.keyLimit == UINT64_MAX ? random() : random() % shape.keyLimit;
      items[i] = {shape.keyBase + draw, static_cast<std::uint32_t>(i)};
    }
    std::vector<Item> expected = items;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Item& a, const Item& b) { return a.key < b.key; });
    sortByKeyStably(std::span(items), [](const Item& item) { return item.key; });
    ASSERT_EQ(items.size(), expected.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      ASSERT_EQ(items[i].key, expected[i].key) << "at " << i;
      ASSERT_EQ(items[i].before, expected[i].before) << "at " << i;
    }
  }
}

}  // namespace
}  // namespace vemra32
