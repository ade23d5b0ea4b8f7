/*
 * Prepares the standard streams and the memory handler, wraps standard output and standard error
 * in output streams, and passes them with the arguments to runProgram, whose result becomes the
 * exit status.
 */
#include <string_view>
#include <vector>

#include "front/run.h"
#include "listing/byte_sink.h"
#include "listing/output_stream.h"
#include "platform/fatal.h"
#include "platform/os.h"

int main(int argc, char** argv) {
  vemra32::os::prepareStandardStreams();
  vemra32::installMemoryExceededHandler();
  // The views point into argv, which lasts until the program ends; the program name is left out,
  // as parseOptions requires.
  std::vector<std::string_view> arguments(argv + 1, argv + argc);
  vemra32::FdSink outSink(vemra32::os::StandardOutput);
  vemra32::FdSink errSink(vemra32::os::StandardError);
  vemra32::OutputStream out(outSink, vemra32::os::isConsole(vemra32::os::StandardOutput)
                                         ? vemra32::Buffering::Line
                                         : vemra32::Buffering::Full);
  vemra32::OutputStream err(errSink, vemra32::Buffering::None);
  return vemra32::runProgram(arguments,
                             {vemra32::os::StandardInput, out, err, vemra32::os::StandardOutput});
}
