// The process runner itself, on standard tools: the end-to-end tests rely on
// its limits reaching the child and on it never deadlocking or hanging.
#include "tests/process_runner.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <string>

namespace vemra32::e2e {
namespace {

const std::string Shell = "/bin/sh";

RunOptions shell(std::string script) {
  RunOptions options;
  options.arguments = {"-c", std::move(script)};
  return options;
}

TEST(ProcessRunner, LimitsAndCpusReachTheChild) {
  RunOptions options = shell("ulimit -s; ulimit -v; nproc");
  // Both limits are given in bytes while ulimit reports KiB: 1 << 20 prints as 1024 and 256 << 20
  // as 262144. nproc counts the processors the process may run on, so it shows the cpus option.
  options.stackLimit = rlim_t{1} << 20;
  options.addressSpaceLimit = rlim_t{256} << 20;
  options.cpus = 1;
  ProcessResult result = runProcess(Shell, options);
  EXPECT_EQ(result.out, "1024\n262144\n1\n");
  EXPECT_EQ(result.exitStatus, 0) << describeEnd(result);
}

// For an emulator the address-space limit travels in its variable, and the
// emulator itself is not limited.
TEST(ProcessRunner, AnAddressLimitVariableCarriesTheLimitInstead) {
  RunOptions options = shell("ulimit -v; echo \"$EMULATED_SPACE\"");
  options.addressSpaceLimit = rlim_t{256} << 20;
  options.addressLimitVariable = "EMULATED_SPACE";
  ProcessResult result = runProcess(Shell, options);
  // The variable holds plain bytes, 256 * 1048576 = 268435456, not the KiB that ulimit prints.
  EXPECT_EQ(result.out, "unlimited\n268435456\n");
  EXPECT_EQ(result.exitStatus, 0) << describeEnd(result);
}

TEST(ProcessRunner, FeedsAndDrainsLargeStreamsAtOnce) {
  std::string input;
  // This makes 2,288,890 bytes, far beyond what a pipe holds by default. A runner that wrote all
  // the input before reading would hang, since tee stops reading once one of its output pipes is
  // full.
  for (int i = 0; i < 200000; ++i) input += "line " + std::to_string(i) + "\n";
  RunOptions options = shell("tee /dev/stderr");
  options.input = Input::bytes(input);
  ProcessResult result = runProcess(Shell, options);
  // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of text.
  EXPECT_TRUE(result.out == input);
  EXPECT_TRUE(result.err == input);
  EXPECT_EQ(result.exitStatus, 0) << describeEnd(result);

  options = shell("wc -c");
  options.input = Input::repeated("0123456789", 3000000);
  EXPECT_EQ(runProcess(Shell, options).out, "30000000\n");
}

TEST(ProcessRunner, SeparatesOrMergesTheOutputStreams) {
  RunOptions options = shell("echo out; echo err >&2; echo out2");
  ProcessResult result = runProcess(Shell, options);
  EXPECT_EQ(result.out, "out\nout2\n");
  EXPECT_EQ(result.err, "err\n");
  options.stderrToStdout = true;
  result = runProcess(Shell, options);
  EXPECT_EQ(result.out, "out\nerr\nout2\n");
  EXPECT_EQ(result.err, "");
}

TEST(ProcessRunner, ChildStartsWithDefaultSigpipeEvenWhenTheCallerIgnoresIt) {
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &previous), 0);
  // An ignored signal stays ignored across exec, so without a reset the child would inherit
  // SIG_IGN, its echo would merely fail, and SIGPIPE would never end this endless loop.
  RunOptions options = shell("while :; do echo y; done");
  options.output = Output::brokenPipe();
  ProcessResult result = runProcess(Shell, options);
  ::sigaction(SIGPIPE, &previous, nullptr);
  EXPECT_EQ(result.signal, SIGPIPE) << describeEnd(result);
}

TEST(ProcessRunner, SurvivesAChildThatStopsReadingAndKillsOneThatHangs) {
  RunOptions options = shell("head -c 3");
  // head leaves after 3 of the 30,000,000 bytes, so the rest cannot be delivered: that must show
  // as inputCut and not as a failure of the child.
  options.input = Input::repeated("abc", 10000000);
  ProcessResult result = runProcess(Shell, options);
  EXPECT_EQ(result.out, "abc");
  EXPECT_TRUE(result.inputCut);
  EXPECT_EQ(result.exitStatus, 0) << describeEnd(result);

  options = shell("sleep 30");
  options.timeout = std::chrono::milliseconds(200);
  result = runProcess(Shell, options);
  EXPECT_TRUE(result.timedOut);
  EXPECT_EQ(result.signal, SIGKILL);
}

TEST(ProcessRunner, StandardInputClosedOrFromAFile) {
  RunOptions options = shell("cat 2>/dev/null; echo $?");
  options.input = Input::closed();
  // cat fails on a closed descriptor; its exact status is left open and only zero is ruled out.
  // /dev/null opens and ends at once, which cat counts as success.
  EXPECT_NE(runProcess(Shell, options).out, "0\n");
  options.input = Input::path("/dev/null");
  EXPECT_EQ(runProcess(Shell, options).out, "0\n");
}

}  // namespace
}  // namespace vemra32::e2e
