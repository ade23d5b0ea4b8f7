// The table of sorting examples on the record tree, the reference, and on
// the program's own steps in this process, where a difference of the fast
// ordering shows case by case. The built program runs the same table in
// sorting_test.cc.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "front/options.h"
#include "tests/reference/ordering_oracle.h"
#include "tests/sorting_examples.h"

namespace vemra32 {
namespace {

using examples::SortCase;
using examples::SortExamples;

enum class Level { Tree, Fast };

// The listing of `c` by the tree, or by the program's steps on `threads`
// threads for every step, its assembled batches included.
std::string listed(Level level, const SortCase& c, std::size_t threads) {
  std::vector<std::string_view> arguments(c.arguments.begin(), c.arguments.end());
  Command command = parseOptions(arguments);
  EXPECT_EQ(command.action, Command::Action::Sort);
  EXPECT_FALSE(command.inputFile);
  return level == Level::Tree ? listByTree(decodeSerially(c.input), command.settings)
                              : listFast(c.input, command.settings, ThreadBudget::fixed(threads));
}

class SortingExamples : public testing::TestWithParam<std::tuple<Level, SortExamples>> {};

TEST_P(SortingExamples, WriteTheExpectedListing) {
  const auto& [level, examples] = GetParam();
  for (std::size_t threads = 1; threads <= (level == Level::Tree ? 1 : 8); ++threads) {
    for (const SortCase& c : examples.cases) {
      SCOPED_TRACE(testing::PrintToString(c.arguments) + " input " +
                   testing::PrintToString(c.input) + " on " + std::to_string(threads) + " threads");
      std::string bytes = listed(level, c, threads);
      EXPECT_TRUE(bytes == c.out) << "listed " << testing::PrintToString(bytes);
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
