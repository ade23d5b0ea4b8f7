// The examples of what sorting writes, for every option and for the DOS text
// rules of the input: keys, equal keys, password fields, virus lists, CR and
// Ctrl-Z, 4095-byte pieces, NUL bytes. One table, run at three levels: on the
// record tree and on the program's own steps (sorting_examples_test.cc), and
// on the built program (sorting_test.cc).
#ifndef VEMRA32_TESTS_SORTING_EXAMPLES_H_
#define VEMRA32_TESTS_SORTING_EXAMPLES_H_

#include <string>
#include <vector>

namespace vemra32::examples {

// The arguments, the raw input on standard input, and the bytes written.
struct SortCase {
  std::vector<std::string> arguments;
  std::string input;
  std::string out;
};

struct SortExamples {
  const char* name;  // a test name
  std::vector<SortCase> cases;
};

std::vector<SortExamples> sortingExamples();

}  // namespace vemra32::examples

#endif  // VEMRA32_TESTS_SORTING_EXAMPLES_H_
