/*
 * Sets up the process's standard streams and runs the program on them, with the sinks declared
 * first so that they outlive the streams using them.
 */
#include "front/start.h"

#include "front/run.h"
#include "listing/byte_sink.h"
#include "listing/output_stream.h"
#include "platform/fatal.h"
#include "platform/os.h"

namespace vemra32 {

int startProgram(std::span<const std::string_view> arguments) {
  os::prepareStandardStreams();
  installMemoryExceededHandler();
  FdSink outSink(os::StandardOutput);
  FdSink errSink(os::StandardError);
  // Line buffering lets a console show each line as it comes.
  OutputStream out(outSink, os::isConsole(os::StandardOutput) ? Buffering::Line : Buffering::Full);
  OutputStream err(errSink, Buffering::None);
  return runProgram(arguments, {os::StandardInput, out, err, os::StandardOutput});
}

}  // namespace vemra32
