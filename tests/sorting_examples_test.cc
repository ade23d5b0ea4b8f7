// The table of sorting examples on the record tree, the reference, and on
// the program's own steps in this process, on all processors and on one to
// eight threads, where a difference of the fast ordering shows case by case.
// The built program runs the same table in sorting_test.cc.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "front/options.h"
#include "platform/thread_budget.h"
#include "tests/reference/ordering_oracle.h"
#include "tests/sorting_examples.h"

namespace vemra32 {
namespace {

using examples::SortCase;
using examples::SortExamples;

enum class Level { Tree, Fast };

Settings settingsOf(const SortCase& c) {
  std::vector<std::string_view> arguments(c.arguments.begin(), c.arguments.end());
  Command command = parseOptions(arguments);
  EXPECT_EQ(command.action, Command::Action::Sort);
  EXPECT_FALSE(command.inputFile);
  return command.settings;
}

// The thread counts a level runs on, 0 for all processors: the program's
// steps also on one to eight threads for every step, its assembled batches
// included, as the listing must not depend on their number.
std::vector<std::size_t> threadCounts(Level level) {
  if (level == Level::Tree) return {0};
  return {0, 1, 2, 3, 4, 5, 6, 7, 8};
}

std::string listed(Level level, const SortCase& c, std::size_t threads) {
  Settings settings = settingsOf(c);
  if (level == Level::Tree) return listByTree(decodeSerially(c.input), settings);
  if (threads == 0) return listFast(c.input, settings);
  return listFast(c.input, settings, ThreadBudget::fixed(threads));
}

class SortingExamples : public testing::TestWithParam<std::tuple<Level, SortExamples>> {};

TEST_P(SortingExamples, WriteTheExpectedListing) {
  const auto& [level, examples] = GetParam();
  for (const SortCase& c : examples.cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments) + " input " + testing::PrintToString(c.input));
    for (std::size_t threads : threadCounts(level)) {
      std::string bytes = listed(level, c, threads);
      EXPECT_TRUE(bytes == c.out) << "listed on " << threads << " threads (0: all) "
                                  << testing::PrintToString(bytes);
    }
  }
}

std::string caseName(const testing::TestParamInfo<std::tuple<Level, SortExamples>>& info) {
  Level level = std::get<0>(info.param);
  return std::string(level == Level::Tree ? "Tree_" : "Fast_") + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(TreeAndFast, SortingExamples,
                         testing::Combine(testing::Values(Level::Tree, Level::Fast),
                                          testing::ValuesIn(examples::sortingExamples())),
                         caseName);

}  // namespace
}  // namespace vemra32
