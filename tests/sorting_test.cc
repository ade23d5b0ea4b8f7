// The built program on the table of sorting examples, and what only reading
// can show: bytes after a Ctrl-Z are never read, named files follow the same
// rules as standard input.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/e2e_support.h"
#include "tests/sorting_examples.h"
#include "tests/temp_dir.h"

namespace vemra32::e2e {
namespace {

using examples::SortCase;
using examples::SortExamples;

void expectSorted(const SortCase& c) {
  SCOPED_TRACE(::testing::PrintToString(c.arguments) + " input " + visible(c.input));
  ProcessResult result = runVemra(c.arguments, Input::bytes(c.input));
  EXPECT_EQ(visible(result.out), visible(c.out));
  EXPECT_EQ(result.out.size(), c.out.size());
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exitStatus, 0) << describeEnd(result);
}

class Sorting : public testing::TestWithParam<SortExamples> {};

TEST_P(Sorting, WritesTheExpectedListing) {
  for (const SortCase& c : GetParam().cases) expectSorted(c);
}

INSTANTIATE_TEST_SUITE_P(Examples, Sorting, testing::ValuesIn(examples::sortingExamples()),
                         [](const testing::TestParamInfo<SortExamples>& info) {
                           return std::string(info.param.name);
                         });

TEST(SortingInput, BytesAfterCtrlZAreNeverRead) {
  // Enough after the Ctrl-Z that it arrives in later reads.
  std::string input = "b\na\n\x1a";
  for (int i = 0; i < 100000; ++i) input += "late line\n";
  expectSorted({{}, input, "a\r\nb\r\n"});
}

TEST(SortingInput, NamedFilesFollowTheSameDosTextRules) {
  TempDir dir;
  std::string path = dir.write("dos.txt",
                               "b\r\nc\r\r\na\r\x1a"
                               "after\r\n");
  ProcessResult result = runVemra({path});
  EXPECT_EQ(visible(result.out), visible("a\r\nb\r\nc\r\r\n"));
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exitStatus, 0) << describeEnd(result);
}

// Inputs big enough to be read, ordered and written by several threads give
// the same bytes on one CPU as on two and on all of them, for the whole-line
// and the field and number orders.
TEST(SortingInput, TheOutputDoesNotDependOnTheCpus) {
  std::mt19937 random(11);
  std::string text;
  while (text.size() < (std::size_t{40} << 20)) {
    text += std::to_string(random() % 100000) + ' ';
    for (int i = 0; i < 30; ++i) text += static_cast<char>('a' + random() % 4);
    text += '\n';
  }
  TempDir dir;
  const std::string path = dir.write("big.txt", text);
  for (std::vector<std::string> options :
       {std::vector<std::string>{}, {"+1", "-r"}, {"-n", "-u"}}) {
    SCOPED_TRACE(::testing::PrintToString(options));
    options.push_back(path);
    std::string outputs[3];
    const std::optional<int> cpus[3] = {1, 2, std::nullopt};
    for (int run = 0; run < 3; ++run) {
      RunOptions runOptions;
      runOptions.arguments = options;
      runOptions.cpus = cpus[run];
      ProcessResult result = runVemra(runOptions);
      EXPECT_EQ(describeEnd(result), "exit 0") << visible(result.err);
      outputs[run] = std::move(result.out);
    }
    EXPECT_FALSE(outputs[0].empty());
    EXPECT_TRUE(outputs[0] == outputs[1]) << "one CPU and two differ";
    EXPECT_TRUE(outputs[0] == outputs[2]) << "one CPU and all differ";
  }
}

}  // namespace
}  // namespace vemra32::e2e
