// The built program on the table of sorting examples, and what only reading
// can show: bytes after a Ctrl-Z are never read, named files follow the same
// rules as standard input.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vemra32::e2e
