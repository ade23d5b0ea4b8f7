// End to end: writing the output fails. Each case states the condition and
// the exact standard output, standard error and exit status (or signal): no
// fault may pass for success.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e_support.h"
#include "tests/fault_support.h"
#include "tests/temp_dir.h"

namespace vemra32::e2e {
namespace {

TEST(OutputFaults, AFullDeviceEndsWithTheSystemTextAndStatus2) {
  const NumberedLines big = numberedLines(300000);  // several buffers full
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string input;
  };
  const Case cases[] = {
      {"a few lines", {}, "b\na\n"},
      {"more than one buffer", {"-r"}, big.input},
      {"the help screen", {"-h"}, ""},
      {"help for an unknown option", {"-x"}, ""},
      {"an unopenable file's help", {"missing-file"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunOptions options;
    options.arguments = c.arguments;
    options.input = Input::bytes(c.input);
    options.output = Output::toPath("/dev/full");
    ProcessResult result = runVemra(options);
    std::string err = result.err;
    if (c.arguments == std::vector<std::string>{"missing-file"}) {
      // The open failure is told first, on unbuffered standard error.
      const std::string reason = "missing-file: " + systemText("ENOENT") + "\r\n";
      EXPECT_EQ(err.substr(0, reason.size()), reason);
      err.erase(0, reason.size());
    }
    EXPECT_EQ(visible(err), visible(libraryError("ENOSPC")));
    expectEnd(result, 2);
  }
}

// Ended by SIGPIPE; on Windows, which has no such signal, by status 2.
void expectEndedByClosedPipe(const ProcessResult& result) {
  if (onWindows()) {
    EXPECT_EQ(describeEnd(result), "exit 2");
  } else {
    EXPECT_EQ(result.signal, SIGPIPE) << describeEnd(result);
  }
  EXPECT_EQ(result.err, "");
}

TEST(OutputFaults, AClosedPipeEndsTheRunAtOnceWithoutAMessage) {
  const NumberedLines big = numberedLines(300000);
  const std::vector<std::string> inputs = {"b\na\n", big.input};
  for (const std::string& input : inputs) {
    RunOptions options;
    options.input = Input::bytes(input);
    options.output = Output::brokenPipe();
    expectEndedByClosedPipe(runVemra(options));
  }
  RunOptions help;
  help.arguments = {"-h"};
  help.output = Output::brokenPipe();
  expectEndedByClosedPipe(runVemra(help));
}

TEST(OutputFaults, AFullFileSystemEndsWithTheSystemTextAndKeepsOnlyAPrefix) {
  TempDir dir;
  std::string reason;
  std::string mount = dir.mountTmpfs("small", 64 << 10, reason);
  if (mount.empty()) GTEST_SKIP() << "no small file system to fill: " << reason;

  const NumberedLines lines = numberedLines(40000, true);  // 400,000 bytes of output
  RunOptions options;
  options.input = Input::bytes(lines.input);
  options.output = Output::toPath(mount + "/sorted.txt");
  ProcessResult result = runVemra(options);
  EXPECT_EQ(visible(result.err), visible(libraryError("ENOSPC")));
  expectEnd(result, 2);
  std::string written = TempDir::read(mount + "/sorted.txt");
  EXPECT_LE(written.size(), std::size_t{64} << 10);
  EXPECT_TRUE(lines.out.starts_with(written)) << "written bytes are not the start of the output";
}

// Big output goes out in batches of whole lines: a file system that fills
// during the second batch, or during the fifth, keeps every batch before it
// whole and the start of that batch, and the run ends as with a full device,
// on any number of threads.
TEST(OutputFaults, AFileSystemFullAfterSomeBatchesKeepsThemAndEndsWithStatus2) {
  const NumberedLines lines = numberedLines(2'000'000, true);    // 20,000,000 bytes of output
  constexpr std::size_t BatchBytes = std::size_t{419'431} * 10;  // the lines that reach 4 MiB
  for (std::size_t room : {std::size_t{6} << 20, std::size_t{18} << 20}) {
    for (int cpus = 1; cpus <= 8; ++cpus) {
      SCOPED_TRACE(std::to_string(room) + " bytes of room, " + std::to_string(cpus) + " CPUs");
      TempDir dir;
      std::string reason;
      std::string mount = dir.mountTmpfs("small", room, reason);
      if (mount.empty()) GTEST_SKIP() << "no small file system to fill: " << reason;
      RunOptions options;
      options.input = Input::bytes(lines.input);
      options.output = Output::toPath(mount + "/sorted.txt");
      options.cpus = cpus;
      ProcessResult result = runVemra(options);
      EXPECT_EQ(visible(result.err), visible(libraryError("ENOSPC")));
      expectEnd(result, 2);
      std::string written = TempDir::read(mount + "/sorted.txt");
      EXPECT_LE(written.size(), room);
      EXPECT_GE(written.size(), room / BatchBytes * BatchBytes);
      EXPECT_TRUE(lines.out.starts_with(written))
          << "written bytes are not the start of the output";
    }
  }
}

}  // namespace
}  // namespace vemra32::e2e
