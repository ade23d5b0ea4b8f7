#include "platform/thread_budget.h"

#include <gtest/gtest.h>

namespace vemra32 {
namespace {

TEST(ThreadBudgetTest, OneThreadBelowTwelveMebibytesOfWorkThenOnePerThree) {
  constexpr std::size_t MiB = std::size_t{1} << 20;
  struct Case {
    std::size_t threads, bytes, records, expected;
  } cases[] = {
      {8, 0, 0, 1},
      {8, 12 * MiB - 1, 0, 1},
      {16, 12 * MiB, 0, 5},
      {16, 15 * MiB, 0, 6},
      {16, 0, 400'000, 5},
      {8, 1000 * MiB, 0, 8},
      {3, 40 * MiB, 10'000'000, 3},
      {1, 1000 * MiB, 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ThreadBudget(c.threads).forWork(c.bytes, c.records).threads(), c.expected)
        << c.threads << " threads, " << c.bytes << " bytes, " << c.records << " records";
  }
  // Text counts a record for every 32 bytes: 6 MiB weigh as 12 MiB.
  EXPECT_EQ(ThreadBudget(30).forText(6 * MiB).threads(), 5u);
  EXPECT_EQ(ThreadBudget(30).forText(6 * MiB - 1).threads(), 1u);
  EXPECT_EQ(ThreadBudget(15).forText(0).threads(), 1u);
  EXPECT_EQ(ThreadBudget(0).threads(), 1u);
  EXPECT_EQ(ThreadBudget::fixed(5).forWork(0, 0).threads(), 5u);
  // A fixed budget stays fixed when narrowed; the others say they are sized.
  EXPECT_FALSE(ThreadBudget::fixed(5).forText(0).sizedToWork());
  EXPECT_TRUE(ThreadBudget(5).forText(0).sizedToWork());
  EXPECT_TRUE(ThreadBudget::forThisProcess().sizedToWork());
  EXPECT_GE(ThreadBudget::forThisProcess().threads(), 1u);
}

}  // namespace
}  // namespace vemra32
