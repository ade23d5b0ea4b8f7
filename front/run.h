// The whole run of the program, from the arguments to the exit status, on
// streams the caller provides, so that it can be driven without a process.
#ifndef VEMRA32_FRONT_RUN_H_
#define VEMRA32_FRONT_RUN_H_

#include <span>
#include <string_view>

#include "listing/output_stream.h"

namespace vemra32 {

struct Streams {
  int input;          // descriptor read when no file is named; not closed
  OutputStream& out;  // sorted lines, help screen, command-line messages
  OutputStream& err;  // error reports; should be unbuffered
  int output = -1;    // the descriptor `out` writes to, where it has one
};

// Exit statuses.
inline constexpr int ExitSuccess = 0;
inline constexpr int ExitUsage = 1;
inline constexpr int ExitLibraryError = 2;

// `arguments` excludes the program name. Returns the exit status; ends the
// process itself (status 255) only when memory for records runs out.
int runProgram(std::span<const std::string_view> arguments, Streams streams);

}  // namespace vemra32

#endif  // VEMRA32_FRONT_RUN_H_
