// The in-place distribution must leave every entry in the range of its class
// and lose or repeat none, however the classes are spread: even, uneven, all
// in one class, classes smaller than a block, sizes that are no whole number
// of blocks, and any number of tasks.
#include "records/sort/in_place_distribution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace vemra32 {
namespace {

struct Item {
  std::uint64_t klass;
  std::uint64_t serial;  // tells the items apart
};

std::size_t classOf(const Item& item) { return static_cast<std::size_t>(item.klass); }

// How the classes of a case are drawn.
enum class Spread { Even, Skewed, OneClass, TwoNeighbours, FewSmall, LastOnly, InOrder };

std::vector<Item> makeItems(std::size_t count, Spread spread, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::vector<Item> items(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint64_t klass = 0;
    switch (spread) {
      case Spread::Even:
        klass = random() % 256;
        break;
      case Spread::Skewed:  // class c about twice as likely as c + 1
        klass = std::min<std::uint64_t>(
            255, static_cast<std::uint64_t>(__builtin_ctzll(random() | 1ull << 63)));
        break;
      case Spread::OneClass:
        klass = 77;
        break;
      case Spread::TwoNeighbours:
        klass = 128 + random() % 2;
        break;
      case Spread::FewSmall:  // most in one class, a few scattered over many
        klass = random() % 50 == 0 ? random() % 256 : 3;
        break;
      case Spread::LastOnly:
        klass = 255;
        break;
      case Spread::InOrder:  // whole blocks already in their class's place
        klass = i * 256 / count;
        break;
    }
    items[i] = {klass, i};
  }
  return items;
}

// Empty when `items` is a grouping of `original` by class with the given
// bounds; otherwise what is wrong.
std::string checkGrouping(const std::vector<Item>& original, const std::vector<Item>& items,
                          const std::vector<std::size_t>& bounds) {
  if (bounds.front() != 0 || bounds.back() != items.size()) return "bounds do not span the range";
  for (std::size_t c = 0; c < DistributionClasses; ++c) {
    if (bounds[c] > bounds[c + 1]) return "bounds out of order at class " + std::to_string(c);
    for (std::size_t i = bounds[c]; i < bounds[c + 1]; ++i) {
      if (items[i].klass != c)
        return "item of class " + std::to_string(items[i].klass) + " at " + std::to_string(i) +
               " in class " + std::to_string(c);
    }
  }
  std::vector<std::uint64_t> serials(items.size());
  std::transform(items.begin(), items.end(), serials.begin(),
                 [](const Item& item) { return item.serial; });
  std::sort(serials.begin(), serials.end());
  for (std::size_t i = 0; i < serials.size(); ++i) {
    if (serials[i] != i) return "items lost or repeated";
  }
  for (const Item& item : items) {
    if (original[item.serial].klass != item.klass) return "an item changed";
  }
  return "";
}

TEST(InPlaceDistribution, GroupsEveryEntryByItsClass) {
  // 64 items make one block; sizes around whole blocks and around the point
  // where the tasks' buffers hold most entries.
  const std::size_t counts[] = {0, 1, 63, 64, 65, 1000, 16383, 16385, 100'003};
  const Spread spreads[] = {Spread::Even,          Spread::Skewed,   Spread::OneClass,
                            Spread::TwoNeighbours, Spread::FewSmall, Spread::LastOnly,
                            Spread::InOrder};
  std::uint64_t seed = 1;
  for (std::size_t count : counts) {
    for (Spread spread : spreads) {
      const std::vector<Item> original = makeItems(count, spread, ++seed);
      for (std::size_t tasks : {0, 1, 3, 16}) {  // 0: flagSort
        SCOPED_TRACE("count " + std::to_string(count) + ", spread " +
                     std::to_string(static_cast<int>(spread)) + ", tasks " + std::to_string(tasks));
        std::vector<Item> items = original;
        std::vector<std::size_t> bounds(DistributionClasses + 1);
        if (tasks == 0) {
          flagSort(items.data(), items.size(), classOf, bounds.data());
        } else {
          distributeInParallel(ThreadBudget::forThisProcess(), items.data(), items.size(), classOf,
                               bounds.data(), tasks);
        }
        EXPECT_EQ(checkGrouping(original, items, bounds), "");
      }
    }
  }
}

}  // namespace
}  // namespace vemra32
