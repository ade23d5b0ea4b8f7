#include "front/run.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "common/settings.h"
#include "front/help.h"
#include "front/options.h"
#include "front/sort_text.h"
#include "input/dos_text.h"
#include "input/input_reader.h"
#include "input/mapped_input.h"
#include "listing/byte_sink.h"
#include "platform/os.h"
#include "platform/thread_budget.h"

namespace vemra32 {
namespace {

// "\nvemra32: <system text>\n", the report of a failed read or write.
std::string libraryErrorText(int error) {
  std::string report = "\n";
  report.append(ProgramName).append(": ").append(os::errorText(error)).append("\n");
  return report;
}

// The report on standard error, status 2.
int reportLibraryError(Streams streams, int error) {
  streams.err.writeText(libraryErrorText(error));
  return ExitLibraryError;
}

// What standard error gets when the bytes of a viewed input are lost (its
// file shrank): the report of a failed read, in DOS text. Made once and
// never freed, since it may be written at any moment until the process ends.
std::string_view lostInputReport() {
  static const std::string* const report = [] {
    auto* text = new std::string;
    StringSink sink(text);
    OutputStream stream(sink, Buffering::None);
    stream.writeText(libraryErrorText(EIO));
    return text;
  }();
  return *report;
}

// Ends an orderly run: flushes standard output, which may still fail.
int finish(Streams streams, int status) {
  if (!streams.out.flush()) return reportLibraryError(streams, streams.out.error());
  return status;
}

// Ends a run that sorted, with `error` the sort's outcome (0 or an errno).
int finishSort(int error, Streams streams) {
  if (error != 0) return reportLibraryError(streams, error);
  return finish(streams, ExitSuccess);
}

// The run's thread budget is made here, once, and every step takes its part
// of it. A big file is viewed rather than read: ordering keeps within the
// bounds decoding found whatever the bytes, and the listing checks every
// batch before it is written, so a file changed under the view ends the run
// with the report of a failed read.
int sortInput(int fd, const Settings& settings, Streams streams) {
  const ThreadBudget budget = ThreadBudget::forThisProcess();
  if (MappedInput mapped; mapped.map(fd, streams.output, lostInputReport(), ExitLibraryError)) {
    if (std::optional<int> error = sortViewedInput(mapped, settings, budget, streams.out)) {
      return finishSort(*error, streams);
    }
  }
  TextStore store;
  if (int error = readUntil(fd, CtrlZ, store, budget); error != 0) {
    return reportLibraryError(streams, error);
  }
  return finishSort(sortText(store.data(), store.size(), settings, budget, streams.out), streams);
}

}  // namespace

int runProgram(std::span<const std::string_view> arguments, Streams streams) {
  Command command = parseOptions(arguments);
  switch (command.action) {
    case Command::Action::ShowHelp:
      streams.out.writeText(helpText());
      return finish(streams, ExitSuccess);
    case Command::Action::UnknownOption:
      streams.out.writeWithName(helpText() + "Unknown option: ", command.unknownOption, "!\n");
      return finish(streams, ExitUsage);
    case Command::Action::Sort:
      break;
  }
  if (!command.inputFile) return sortInput(streams.input, command.settings, streams);

  const std::string& name = *command.inputFile;
  int fd = -1;
  if (int error = os::openForReading(name, fd); error != 0) {
    streams.out.writeWithName(helpText() + "ERROR: Can't open file ", name, "!\n");
    streams.err.writeWithName("", name, ": " + os::errorText(error) + "\n");
    return finish(streams, ExitUsage);
  }
  int status = sortInput(fd, command.settings, streams);
  os::closeFile(fd);
  return status;
}

}  // namespace vemra32
