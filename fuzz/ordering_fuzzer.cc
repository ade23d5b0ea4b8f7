// Fuzz target: arbitrary bytes split into a command line and an input. The
// first line (up to the first line feed) holds the arguments, separated by
// spaces; the rest is the input. Without a line feed everything is input and
// there are no options. The fast ordering must write exactly what the
// reference record tree writes, and the listing must be a permutation of the
// accepted records. The program's steps run on 1 to 8 threads, as many as
// the input's size gives, each taking its parallel way whatever the input's
// size (the listing its assembled batches).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "front/options.h"
#include "platform/thread_budget.h"
#include "tests/reference/ordering_oracle.h"

namespace {

std::vector<std::string_view> splitArguments(std::string_view line) {
  std::vector<std::string_view> arguments;
  while (!line.empty()) {
    std::size_t space = std::min(line.find(' '), line.size());
    arguments.push_back(line.substr(0, space));
    line.remove_prefix(std::min(space + 1, line.size()));
  }
  return arguments;
}

[[noreturn]] void fail(const std::string& what, const vemra32::Settings& settings) {
  std::fprintf(stderr, "options %s: %s\n", vemra32::describeOptions(settings).c_str(),
               what.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vemra32;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t lineFeed = bytes.find('\n');
  std::string_view header = lineFeed == std::string_view::npos ? "" : bytes.substr(0, lineFeed);
  std::string_view input = lineFeed == std::string_view::npos ? bytes : bytes.substr(lineFeed + 1);

  // Help and unknown options end the run before any input is read; a file
  // name ends the option scan, and the input here stands for that file.
  std::vector<std::string_view> arguments = splitArguments(header);
  Command command = parseOptions(arguments);
  if (command.action != Command::Action::Sort) return 0;
  const Settings& settings = command.settings;

  DecodedInput decoded = decodeSerially(std::string(input));
  std::string reference = listByTree(decoded, settings);
  ThreadBudget budget = ThreadBudget::fixed(1 + size % 8);
  std::string fast = listFast(std::string(input), settings, budget);
  if (fast != reference) fail("the fast ordering differs from the record tree", settings);
  if (std::string problem = checkPermutation(reference, decoded, settings); !problem.empty()) {
    fail(problem, settings);
  }
  return 0;
}
