// Shared by the end-to-end fault tests: the exact reports the program
// writes, inputs with a known sorted listing, and the DOS text rules as a
// plain model of the records an input must yield.
#ifndef VEMRA32_TESTS_FAULT_SUPPORT_H_
#define VEMRA32_TESTS_FAULT_SUPPORT_H_

#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e_support.h"

namespace vemra32::e2e {

// The report of a failed read or write: the runtime's text for `errnoName`.
std::string libraryError(const std::string& errnoName);
inline constexpr std::string_view RecordsExhausted = "Virtual memory exceeded in `new'\r\n";

// `count` lines "00000000" to the last number, each with a line feed, and
// the same in the DOS text the program writes.
struct NumberedLines {
  std::string input;
  std::string out;
};
NumberedLines numberedLines(int count, bool descending = false);

void expectEnd(const ProcessResult& result, int status);

// The DOS text rules, independently: the records the input must yield.
std::vector<std::string> modelRecords(std::string_view input);
// The program's output split at its line ends; `wellFormed` is false when
// it does not end with one.
std::vector<std::string> outputRecords(std::string_view out, bool& wellFormed);
bool unsignedLess(const std::string& a, const std::string& b);

}  // namespace vemra32::e2e

#endif  // VEMRA32_TESTS_FAULT_SUPPORT_H_
