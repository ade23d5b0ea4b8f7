#include <unistd.h>

#include <string_view>
#include <vector>

#include "front/run.h"
#include "platform/byte_sink.h"
#include "platform/fatal.h"
#include "platform/output_stream.h"

int main(int argc, char** argv) {
  vemra32::installMemoryExceededHandler();
  std::vector<std::string_view> arguments(argv + 1, argv + argc);
  vemra32::FdSink outSink(STDOUT_FILENO);
  vemra32::FdSink errSink(STDERR_FILENO);
  vemra32::OutputStream out(
      outSink, isatty(STDOUT_FILENO) ? vemra32::Buffering::Line : vemra32::Buffering::Full);
  vemra32::OutputStream err(errSink, vemra32::Buffering::None);
  return vemra32::runProgram(arguments, {STDIN_FILENO, out, err});
}
