// End to end: memory runs out. Under an address-space limit the run either
// sorts or ends with the exact report and status of what could not be had.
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
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/e2e_support.h"
#include "tests/fault_support.h"
#include "tests/temp_dir.h"

namespace vemra32::e2e {
namespace {

// The text of a long input without line feeds cannot be stored: the
// status-2 report. Many empty lines fit as text, but their records do not:
// the status-255 message. Measured on one CPU: 20,000,000 line feeds give
// the status-255 message from about 48 MiB (below that their text does not
// fit) up to about 450 MiB (above that they are sorted); half a gigabyte of
// text fails to fit under any limit below that size.
constexpr rlim_t TextLimit = rlim_t{256} << 20;
constexpr rlim_t RecordLimit = rlim_t{160} << 20;
constexpr std::size_t ManyLineFeeds = 20000000;

struct MemoryCase {
  const char* name;
  std::vector<std::string> arguments;
  Input input;
  rlim_t limit;
  int status;
  std::string err;
};

std::vector<MemoryCase> memoryCases(const TempDir& dir) {
  // Sparse: a gigabyte of NUL bytes that takes no disk space.
  const std::string huge = dir.file("huge.bin");
  int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::ftruncate(fd, off_t{1} << 30), 0);
  ::close(fd);
  const std::string feeds = dir.write("feeds.txt", std::string(ManyLineFeeds, '\n'));
  return {
      {"text through a pipe",
       {},
       Input::repeated("0123456789abcdef", 1 << 25),
       TextLimit,
       2,
       libraryError("ENOMEM")},
      {"text of a named file", {huge}, Input::nothing(), TextLimit, 2, libraryError("ENOMEM")},
      {"text of a file on standard input",
       {"-r"},
       Input::path(huge),
       TextLimit,
       2,
       libraryError("ENOMEM")},
      {"records through a pipe",
       {},
       Input::repeated("\n", ManyLineFeeds),
       RecordLimit,
       255,
       std::string(RecordsExhausted)},
      {"records of a named file",
       {"-n", feeds},
       Input::nothing(),
       RecordLimit,
       255,
       std::string(RecordsExhausted)},
      {"password records",
       {"-p"},
       Input::repeated("\n", ManyLineFeeds),
       RecordLimit,
       255,
       std::string(RecordsExhausted)},
      {"unique records",
       {"-u", "+1"},
       Input::path(feeds),
       RecordLimit,
       255,
       std::string(RecordsExhausted)},
  };
}

// A sanitizer reserves far more address space than these limits allow. Wine
// itself aborts under RLIMIT_AS, and it accepts a job object's memory limit
// without enforcing it (a 512 MiB commit succeeds under a 256 MiB limit), so
// these cases cannot be run against a Windows program here; nor against a
// program that an emulator cannot bound (VEMRA32_NO_ADDRESS_LIMIT says why).
#if VEMRA32_SANITIZED
#define SKIP_UNDER_SANITIZER() GTEST_SKIP() << "address-space limits do not leave room for ASan"
#else
#define SKIP_UNDER_SANITIZER()                                                         \
  if (onWindows()) GTEST_SKIP() << "untestable under Wine: it aborts under RLIMIT_AS"; \
  if (std::getenv("VEMRA32_NO_ADDRESS_LIMIT") != nullptr)                              \
    GTEST_SKIP() << std::getenv("VEMRA32_NO_ADDRESS_LIMIT");                           \
  static_cast<void>(0)
#endif

// qemu-user loads the program in the middle of the address space it gives it
// and needs about 48 MiB of it to start at all: limits that these tests set
// against Linux's layout, a few MiB apart, do not carry over to it.
#define SKIP_UNDER_EMULATED_LAYOUT()                                          \
  if (!addressLimitVariable().empty())                                        \
    GTEST_SKIP() << "limits calibrated for Linux's own address-space layout"; \
  static_cast<void>(0)

void expectMemoryReports(std::optional<int> cpus) {
  TempDir dir;
  for (const MemoryCase& c : memoryCases(dir)) {
    SCOPED_TRACE(c.name);
    RunOptions options;
    options.arguments = c.arguments;
    options.input = c.input;
    options.addressSpaceLimit = c.limit;
    options.cpus = cpus;
    ProcessResult result = runVemra(options);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(visible(result.err), visible(c.err));
    expectEnd(result, c.status);
  }
}

TEST(MemoryLimits, ExactReportsOnOneCpu) {
  SKIP_UNDER_SANITIZER();
  expectMemoryReports(1);
}

// The same with every CPU, where the worker pool may start threads; their
// stacks take address space too, and failing to start one must not abort the
// program.
TEST(MemoryLimits, ExactReportsOnAllCpus) {
  SKIP_UNDER_SANITIZER();
  expectMemoryReports(std::nullopt);
}

// Under a limit that leaves room for the data but not for many threads the
// program sorts, or reports exhausted memory; it never dies by a signal.
TEST(MemoryLimits, SortingUnderALimitEitherWorksOrReports) {
  SKIP_UNDER_SANITIZER();
  const NumberedLines lines = numberedLines(200000, true);
  for (rlim_t mebibytes : {64, 96, 128, 192, 256, 384}) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      SCOPED_TRACE(std::to_string(mebibytes) + " MiB, attempt " + std::to_string(attempt));
      RunOptions options;
      options.input = Input::bytes(lines.input);
      options.addressSpaceLimit = mebibytes << 20;
      ProcessResult result = runVemra(options);
      ASSERT_TRUE(result.exited()) << describeEnd(result) << "; stderr " << visible(result.err);
      if (result.exitStatus == 0) {
        EXPECT_TRUE(result.out == lines.out);
        EXPECT_EQ(result.err, "");
      } else {
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(visible(result.err),
                  visible(result.exitStatus == 2 ? libraryError("ENOMEM")
                                                 : std::string(RecordsExhausted)));
        EXPECT_TRUE(result.exitStatus == 2 || result.exitStatus == 255) << result.exitStatus;
      }
    }
  }
}

// Piped text grows the store by half again while there is room for that,
// and by what is needed when there is not: 30 MB of long lines fit under a
// 40 MiB limit, where growing by half would not.
TEST(MemoryLimits, PipedTextThatFitsIsReadEvenWhereHalfAgainWouldNot) {
  SKIP_UNDER_SANITIZER();
  SKIP_UNDER_EMULATED_LAYOUT();
  const std::string line = std::string(3999, 'x') + "\n";
  RunOptions options;
  options.input = Input::repeated(line, 7500);
  options.addressSpaceLimit = rlim_t{40} << 20;
  ProcessResult result = runVemra(options);
  expectEnd(result, 0);
  EXPECT_EQ(visible(result.err), "");
  EXPECT_EQ(result.out.size(), std::size_t{7500} * (line.size() + 1));
}

// A big DOS file is viewed; one whose first 64 KiB show that it is not plain
// (CR CR LF, which keeps a CR in its records) is viewed only until that is
// seen, and then read into the text store. Under a limit that fits its
// 62.5 MiB once, not twice, each is sorted.
TEST(MemoryLimits, ABigDosFileIsSortedUnderALimitThatFitsItOnce) {
  SKIP_UNDER_SANITIZER();
  SKIP_UNDER_EMULATED_LAYOUT();
  for (std::string_view lineEnd : {"\r\n", "\r\r\n"}) {
    SCOPED_TRACE(visible(std::string(lineEnd)));
    const std::string line = std::string(1000 - lineEnd.size(), 'x') + std::string(lineEnd);
    constexpr std::size_t Lines = 65536;
    std::string text;
    text.reserve(Lines * line.size());
    for (std::size_t i = 0; i < Lines; ++i) text += line;
    TempDir dir;
    RunOptions options;
    options.arguments = {dir.write("dos.txt", text)};
    options.addressSpaceLimit = rlim_t{100} << 20;
    ProcessResult result = runVemra(options);
    expectEnd(result, 0);
    EXPECT_EQ(visible(result.err), "");
    EXPECT_TRUE(result.out == text) << "wrote " << result.out.size() << " of " << text.size();
  }
}

// Threads must not make a limit harder to meet: their stacks are small, they
// keep no heaps of their own, a thread the system refuses gives its stack
// back, and when memory runs out they are ended and the allocation tried
// again. So under every limit a run on all CPUs, with threads or with every
// thread refused, ends as a run on one CPU does, and 150 MiB is plenty for
// these 15 MB (a run's resident peak is well under 100 MB).
TEST(MemoryLimits, TheOutcomeUnderALimitDoesNotDependOnTheCpus) {
  SKIP_UNDER_SANITIZER();
  SKIP_UNDER_EMULATED_LAYOUT();
  std::vector<int> numbers(2000000);
  for (std::size_t i = 0; i < numbers.size(); ++i) numbers[i] = static_cast<int>(i) + 1;
  std::shuffle(numbers.begin(), numbers.end(), std::mt19937(5));
  std::string text;
  for (int number : numbers) text.append(std::to_string(number)).append("\n");
  TempDir dir;
  const std::string path = dir.write("shuffled.txt", text);
  for (rlim_t mebibytes : {48, 64, 100, 150, 250, 400, 600}) {
    SCOPED_TRACE(std::to_string(mebibytes) + " MiB");
    // On all CPUs, on all CPUs with threads refused, on one CPU.
    ProcessResult outcome[3];
    for (int run = 0; run < 3; ++run) {
      SCOPED_TRACE(run);
      RunOptions options;
      options.arguments = {path};
      options.addressSpaceLimit = mebibytes << 20;
      options.threadsRefused = run == 1;
      if (run == 2) options.cpus = 1;
      outcome[run] = runVemra(options);
      ASSERT_TRUE(outcome[run].exited()) << describeEnd(outcome[run]);
    }
    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE(run);
      EXPECT_EQ(outcome[run].exitStatus, outcome[2].exitStatus);
      EXPECT_EQ(visible(outcome[run].err), visible(outcome[2].err));
      EXPECT_TRUE(outcome[run].out == outcome[2].out);
    }
    if (mebibytes >= 150) {
      EXPECT_EQ(outcome[2].exitStatus, 0) << visible(outcome[2].err);
    }
  }
}

}  // namespace
}  // namespace vemra32::e2e
