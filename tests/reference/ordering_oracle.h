// The oracle for the program's output: decodes raw input bytes and lists the
// records both through the program's own steps and through the record tree,
// so that callers can compare the bytes. Used by the differential tests and
// the fuzz targets; not part of the program.
#ifndef VEMRA32_TESTS_REFERENCE_ORDERING_ORACLE_H_
#define VEMRA32_TESTS_REFERENCE_ORDERING_ORACLE_H_

#include <string>
#include <string_view>
#include <vector>

#include "common/settings.h"
#include "platform/thread_budget.h"
#include "records/line_list.h"

namespace vemra32 {

// Decoded input: the text store and its records in input order.
struct DecodedInput {
  std::string text;
  LineList lines;
};

// Decodes raw input as DOS text, cut at the first Ctrl-Z (where reading
// stops), the plain serial way: dropCarriageReturns, then the records cut
// on the calling thread.
DecodedInput decodeSerially(std::string raw);

// The listing the program writes for raw input: the input cut at its first
// Ctrl-Z, as the reader does, then the program's own steps (sortText) on
// `budget`. By default every step may use all processors, however small the
// input, so that inputs of some ten thousand lines reach the parallel code.
std::string listFast(
    std::string raw, const Settings& settings,
    ThreadBudget budget = ThreadBudget::fixed(ThreadBudget::forThisProcess().threads()));

// The listing of the reference tree: every record through insertLine, then
// listRecords, as DOS text.
std::string listByTree(const DecodedInput& input, const Settings& settings);

// The lines of a listing: its CR LF line ends and, with virusList, the
// two-space indent removed. The views point into `listing`.
std::vector<std::string_view> listedLines(std::string_view listing, const Settings& settings);

// Empty when the lines of `listing` are the accepted records (all records but,
// with virusList, those naming a DOS path) in some order; with uniqueOnly,
// some of them (none only when none was accepted). Otherwise says what is
// wrong.
std::string checkPermutation(std::string_view listing, const DecodedInput& input,
                             const Settings& settings);

// The options as they would be written on the command line, e.g. "+2 -n -r".
std::string describeOptions(const Settings& settings);

}  // namespace vemra32

#endif  // VEMRA32_TESTS_REFERENCE_ORDERING_ORACLE_H_
