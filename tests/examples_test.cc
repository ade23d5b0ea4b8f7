// Runs every bundled example: examples/<name>.cmd holds one command line as a
// user types it ("vemra32 <arguments>", optionally "< file" for standard
// input), examples/<name>.expected the exact bytes it writes on standard
// output. File names in the command are relative to the source directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e_support.h"

namespace vemra32::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path ExamplesDir = fs::path(VEMRA32_SOURCE_DIR) / "examples";

std::string readFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::string> exampleNames() {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(ExamplesDir)) {
    if (entry.path().extension() == ".cmd") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct ExampleCommand {
  std::vector<std::string> arguments;
  std::string standardInput;  // a path, or empty for no input
};

// Splits "vemra32 -p examples/passwd" or "vemra32 -r < examples/fruit.txt".
// Fails the test when the line does not have that form.
ExampleCommand parseCommand(const std::string& line) {
  std::istringstream words(line);
  std::string word;
  ExampleCommand command;
  words >> word;
  EXPECT_EQ(word, "vemra32") << "an example command starts with the program name";
  while (words >> word) {
    if (word == "<") {
      EXPECT_TRUE(words >> command.standardInput) << "'<' needs a file name";
      continue;
    }
    command.arguments.push_back(word);
  }
  return command;
}

// Arguments and the input file that name something under examples/ are
// resolved against the source directory, so the test runs from anywhere.
std::string fromSource(const std::string& path) {
  return path.starts_with("examples/") ? (fs::path(VEMRA32_SOURCE_DIR) / path).string() : path;
}

class Example : public testing::TestWithParam<std::string> {};

TEST_P(Example, WritesItsExpectedOutput) {
  const std::string name = GetParam();
  std::string line = readFile(ExamplesDir / (name + ".cmd"));
  ASSERT_TRUE(line.ends_with('\n')) << name << ".cmd holds one line";
  line.pop_back();
  ASSERT_EQ(line.find('\n'), std::string::npos) << name << ".cmd holds one line";
  ASSERT_TRUE(fs::exists(ExamplesDir / (name + ".expected"))) << name << ".expected is missing";

  ExampleCommand command = parseCommand(line);
  RunOptions options;
  for (const std::string& argument : command.arguments) {
    options.arguments.push_back(fromSource(argument));
  }
  if (!command.standardInput.empty()) {
    options.input = Input::path(fromSource(command.standardInput));
  }
  ProcessResult result = runVemra(options);

  EXPECT_EQ(describeEnd(result), "exit 0") << line;
  EXPECT_EQ(result.err, "") << line;
  EXPECT_EQ(result.out, readFile(ExamplesDir / (name + ".expected"))) << line;
}

INSTANTIATE_TEST_SUITE_P(Bundled, Example, testing::ValuesIn(exampleNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// Every mode the README and the man page promise an example for has one, and
// every input file is used by some command.
TEST(Examples, CoverEveryModeAndUseEveryInput) {
  std::string commands;
  for (const std::string& name : exampleNames()) {
    commands += readFile(ExamplesDir / (name + ".cmd"));
  }
  for (const char* option : {" +1 ", " -n ", " -r ", " -u ", " -v ", " -p ", " < "}) {
    EXPECT_NE(commands.find(option), std::string::npos) << "no example uses '" << option << "'";
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(ExamplesDir)) {
    std::string extension = entry.path().extension().string();
    if (extension == ".cmd" || extension == ".expected") continue;
    std::string used = "examples/" + entry.path().filename().string();
    EXPECT_NE(commands.find(used), std::string::npos) << used << " is used by no example";
  }
}

}  // namespace
}  // namespace vemra32::e2e
