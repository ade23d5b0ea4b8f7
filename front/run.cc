#include "front/run.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/settings.h"
#include "front/dos_text.h"
#include "front/help.h"
#include "front/options.h"
#include "front/sort_text.h"
#include "platform/input_reader.h"
#include "platform/os.h"
#include "platform/thread_budget.h"

namespace vemra32 {
namespace {

// "\nvemra32: <system text>\n" on standard error, status 2.
int reportLibraryError(Streams streams, int error) {
  std::string report = "\n";
  report.append(ProgramName).append(": ").append(os::errorText(error)).append("\n");
  streams.err.writeText(report);
  return ExitLibraryError;
}

// Ends an orderly run: flushes standard output, which may still fail.
int finish(Streams streams, int status) {
  if (!streams.out.flush()) return reportLibraryError(streams, streams.out.error());
  return status;
}

// The run's thread budget is made here, once, and every step takes its part
// of it.
int sortInput(int fd, const Settings& settings, Streams streams) {
  const ThreadBudget budget = ThreadBudget::forThisProcess();
  TextStore store;
  if (int error = readUntil(fd, CtrlZ, store, budget); error != 0) {
    return reportLibraryError(streams, error);
  }
  sortText(store.data(), store.size(), settings, budget, streams.out);
  return finish(streams, ExitSuccess);
}

}  // namespace

int runProgram(std::span<const std::string_view> arguments, Streams streams) {
  Command command = parseOptions(arguments);
  switch (command.action) {
    case Command::Action::ShowHelp:
      streams.out.writeText(helpText());
      return finish(streams, ExitSuccess);
    case Command::Action::UnknownOption:
      streams.out.writeText(helpText() + "Unknown option: " + command.unknownOption + "!\n");
      return finish(streams, ExitUsage);
    case Command::Action::Sort:
      break;
  }
  if (!command.inputFile) return sortInput(streams.input, command.settings, streams);

  const std::string& name = *command.inputFile;
  int fd = -1;
  if (int error = os::openForReading(name, fd); error != 0) {
    streams.out.writeText(helpText() + "ERROR: Can't open file " + name + "!\n");
    streams.err.writeText(name + ": " + os::errorText(error) + "\n");
    return finish(streams, ExitUsage);
  }
  int status = sortInput(fd, command.settings, streams);
  os::closeFile(fd);
  return status;
}

}  // namespace vemra32
