// End to end: reading the input fails, or the input changes while it is
// sorted. No fault may pass for success, and no accepted line may be lost or
// altered.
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
#include <thread>
#include <vector>

#include "tests/e2e_support.h"
#include "tests/fault_support.h"
#include "tests/temp_dir.h"

namespace vemra32::e2e {
namespace {

TEST(InputFaults, UnreadableStandardInputEndsWithTheSystemTextAndNoOutput) {
  TempDir dir;
  struct Case {
    const char* name;
    Input input;
    std::string err;
  };
  const Case cases[] = {
      {"a directory", Input::path(dir.path()), libraryError("EISDIR")},
      // Wine puts a directory where a Windows program's closed standard input was.
      {"a closed descriptor", Input::closed(), libraryError(onWindows() ? "EISDIR" : "EBADF")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunOptions options;
    options.input = c.input;
    ProcessResult result = runVemra(options);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(visible(result.err), visible(c.err));
    expectEnd(result, 2);
  }
}

// A terminal whose other side has gone away delivers what was written to it
// and then fails with EIO: a read error after the first lines of the input.
TEST(InputFaults, AReadErrorAfterSomeLinesEndsWithTheSystemTextAndNoOutput) {
  std::optional<RawTerminal> pair = openRawTerminal();
  if (!pair) GTEST_SKIP() << "no pseudo-terminal here: " << std::strerror(errno);
  const int master = pair->master;
  const int terminal = pair->terminal;
  const std::string lines = "b\na\nc\n";
  ASSERT_EQ(::write(terminal, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  ::close(terminal);

  RunOptions options;
  options.input = Input::descriptor(master);
  ProcessResult result = runVemra(options);
  ::close(master);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(visible(result.err), visible(libraryError("EIO")));
  expectEnd(result, 2);
}

// Writes `bytes` into the FIFO at `path` once a reader opens it.
class FifoWriter {
 public:
  FifoWriter(std::string path, std::string bytes)
      : path_(std::move(path)), thread_([this, bytes = std::move(bytes)] {
          int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
          if (fd < 0) return;
          for (std::size_t done = 0; done < bytes.size();) {
            ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (wrote <= 0) break;
            done += static_cast<std::size_t>(wrote);
          }
          ::close(fd);
        }) {}
  // A writer still waiting for a reader is released by opening the FIFO.
  ~FifoWriter() {
    int unblock = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    thread_.join();
    if (unblock >= 0) ::close(unblock);
  }

 private:
  std::string path_;
  std::thread thread_;
};

TEST(InputFaults, AFifoIsReadToItsEnd) {
  TempDir dir;
  const std::string fifo = dir.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const NumberedLines lines = numberedLines(100000, true);  // many pipe buffers
  for (bool named : {true, false}) {
    SCOPED_TRACE(named ? "named on the command line" : "as standard input");
    ProcessResult result;
    {
      FifoWriter writer(fifo, lines.input);
      RunOptions options;
      if (named) options.arguments = {fifo};
      if (!named) options.input = Input::path(fifo);
      options.timeout = std::chrono::seconds(30);
      result = runVemra(options);
    }
    EXPECT_TRUE(result.out == lines.out) << visible(result.out);
    EXPECT_EQ(result.err, "");
    expectEnd(result, 0);
  }
}

// A big file is viewed in place on systems that can, so a file cut short
// while it is sorted either ends the run with the report of a failed read
// (status 2), or, where it was cut before it was viewed or is read, ends the
// input early. A read that races with the truncation may see zeros where the
// file was cut (the kernel's doing), so only the lines that stay in the file
// are checked: all are listed, and the output is well formed and in order.
// Either way no signal ends the run, and what is written is whole lines in
// order.
TEST(InputFaults, AFileThatShrinksOrVanishesWhileSortedIsListedAsFarAsReadOrReported) {
  if (const char* reason = std::getenv("VEMRA32_NO_FAULT_ADDRESS")) GTEST_SKIP() << reason;
  TempDir dir;
  const NumberedLines lines = numberedLines(1000000);  // 9 MB
  const std::size_t keptBytes = 1 << 20;
  const std::size_t keptLines = keptBytes / 9;  // lines that end before the cut
  for (int delayMs : {0, 1, 3, 10, 30}) {
    SCOPED_TRACE("truncated after " + std::to_string(delayMs) + " ms");
    const std::string path = dir.write("shrinking.txt", lines.input);
    std::thread cutter([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      EXPECT_EQ(::truncate(path.c_str(), keptBytes), 0);
    });
    ProcessResult result = runVemra({path});
    cutter.join();
    ASSERT_TRUE(result.exited()) << describeEnd(result);
    bool wellFormed = false;
    std::vector<std::string> listed = outputRecords(result.out, wellFormed);
    EXPECT_TRUE(wellFormed);
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end(), unsignedLess));
    if (result.exitStatus == 2) {
      EXPECT_EQ(result.err, libraryError("EIO"));
      continue;
    }
    expectEnd(result, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(std::all_of(listed.begin(), listed.end(),
                            [](const std::string& record) { return record.size() <= 4095; }));
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < keptLines; ++i) kept.push_back(lines.input.substr(9 * i, 8));
    EXPECT_TRUE(std::includes(listed.begin(), listed.end(), kept.begin(), kept.end(), unsignedLess))
        << "the lines that stayed in the file are not all listed";
  }

  SCOPED_TRACE("removed after it was opened");
  const std::string path = dir.write("vanishing.txt", lines.input);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::unlink(path.c_str()), 0);
  RunOptions options;
  options.input = Input::descriptor(fd);
  ProcessResult result = runVemra(options);
  ::close(fd);
  EXPECT_TRUE(result.out == lines.out);
  expectEnd(result, 0);
}

// Someone rewriting a file while it is sorted can change what is listed,
// but never make the program leave its bounds or end by a signal: it lists
// the lines it read, or, where the file changed under its view, reports a
// failed read. Built with sanitizers, a stray access ends the run with their
// report instead.
TEST(InputFaults, AFileRewrittenWhileSortedEndsInAListingOrAReport) {
  TempDir dir;
  const std::string path = dir.write("rewritten.txt", numberedLines(2000000, true).input);
  const std::vector<std::vector<std::string>> optionSets = {
      {path}, {"-r", "-u", path}, {"+1", path}, {"-n", path}, {"-v", path}};
  for (const std::vector<std::string>& arguments : optionSets) {
    SCOPED_TRACE(arguments.front());
    std::atomic<bool> running{true};
    // The file is open for writing only while a piece is written, so that it
    // is mostly viewed: a file open for writing when the run starts is read.
    std::thread rewriter([&] {
      std::mt19937_64 random(arguments.size());
      const char alphabet[] = "\n\n\n\r 0a1b2c3d\xff\t";
      std::string bytes(4096, ' ');
      while (running) {
        for (char& byte : bytes) byte = alphabet[random() % (sizeof alphabet - 1)];
        const auto offset = static_cast<off_t>(random() % (18000000 - bytes.size()));
        int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_GT(::pwrite(fd, bytes.data(), random() % bytes.size() + 1, offset), 0);
        ::close(fd);
      }
    });
    ProcessResult result = runVemra(arguments);
    running = false;
    rewriter.join();
    ASSERT_TRUE(result.exited()) << describeEnd(result) << "; stderr " << visible(result.err);
    if (result.exitStatus == 2) {
      EXPECT_EQ(result.err, libraryError("EIO"));
    } else {
      EXPECT_EQ(result.exitStatus, 0) << visible(result.err);
      EXPECT_EQ(result.err, "");
    }
  }
}

// `count` 8-digit lines, every number below `count` once, in a shuffled
// order: their listing is numberedLines(count).out. With `digitsMirrored`,
// every digit d is 9 - d instead, the lines of another file of the same size.
std::string shuffledNumbers(int count, bool digitsMirrored, std::string_view lineEnd = "\n") {
  std::vector<int> numbers(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) numbers[static_cast<std::size_t>(i)] = i;
  std::shuffle(numbers.begin(), numbers.end(), std::mt19937(3));
  std::string text;
  char line[16];
  for (int number : numbers) {
    std::snprintf(line, sizeof line, "%08d", number);
    if (digitsMirrored) {
      for (char* digit = line; *digit != '\0'; ++digit)
        *digit = static_cast<char>('9' - *digit + '0');
    }
    text.append(line).append(lineEnd);
  }
  return text;
}

void writeAt(int fd, const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    ssize_t wrote =
        ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    ASSERT_GT(wrote, 0) << std::strerror(errno);
    done += static_cast<std::size_t>(wrote);
  }
}

// Another program changes the file while the program waits to write its
// first lines, so the whole input has been taken by then: in place (as `dd
// conv=notrunc` does), truncated and refilled (as `cp` does), replaced by
// renaming another file onto its name, or in place through a descriptor it
// held open from before the run. A file that is read is listed as it was. A
// file viewed in place (128 KiB or more, plain) is listed as it was, or, where
// its bytes change under the view, the run ends with the report of a failed
// read after a leading part of that listing, whole lines. Renaming leaves the
// file that was opened as it is, and a file open for writing is not viewed.
TEST(InputFaults, AFileChangedWhileItsLinesAreWrittenIsListedAsItWasOrReported) {
  TempDir dir;
  enum class Change { InPlace, TruncatedAndRefilled, RenamedOnto, ThroughAnOpenWriter };
  struct Size {
    const char* name;
    int lines;
    std::string_view lineEnd;
    bool viewed;
  };
  const Size sizes[] = {
      {"big, viewed", 1000000, "\n", true},
      {"small, read", 10000, "\n", false},
      {"big with CR LF, viewed", 1000000, "\r\n", true},
  };
  const Change changes[] = {Change::InPlace, Change::TruncatedAndRefilled, Change::RenamedOnto,
                            Change::ThroughAnOpenWriter};
  for (const Size& size : sizes) {
    const std::string before = shuffledNumbers(size.lines, false, size.lineEnd);
    const std::string after = shuffledNumbers(size.lines, true, size.lineEnd);
    const std::string listing = numberedLines(size.lines).out;
    for (Change change : changes) {
      SCOPED_TRACE(std::string(size.name) + ", change " + std::to_string(static_cast<int>(change)));
      const std::string path = dir.write("changing.txt", before);
      const int writer =
          change == Change::ThroughAnOpenWriter ? ::open(path.c_str(), O_WRONLY | O_CLOEXEC) : -1;
      RunOptions options;
      options.arguments = {path};
      options.onFirstOutput = [&](pid_t) {
        switch (change) {
          case Change::InPlace: {
            int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
            writeAt(fd, after);
            ::close(fd);
            break;
          }
          case Change::TruncatedAndRefilled:
            dir.write("changing.txt", after);
            break;
          case Change::RenamedOnto:
            ASSERT_EQ(::rename(dir.write("new.txt", after).c_str(), path.c_str()), 0);
            break;
          case Change::ThroughAnOpenWriter:
            writeAt(writer, after);
            break;
        }
      };
      ProcessResult result = runVemra(options);
      if (writer >= 0) ::close(writer);
      const bool mayReport =
          size.viewed && change != Change::RenamedOnto && change != Change::ThroughAnOpenWriter;
      if (mayReport && result.exitStatus == 2) {
        EXPECT_EQ(visible(result.err), visible(libraryError("EIO")));
        EXPECT_EQ(result.out.size() % 10, 0u) << "not whole lines";
        EXPECT_TRUE(listing.starts_with(result.out)) << "not a leading part of the listing";
        continue;
      }
      expectEnd(result, 0);
      EXPECT_EQ(visible(result.err), "");
      EXPECT_TRUE(result.out == listing) << "not the listing of the file as it was";
    }
  }
}

// Only a fault of the system at a byte of a viewed file is a read error: a
// bus error that another process sends ends the run by the signal, whether
// the input is viewed or read.
TEST(InputFaults, ABusErrorSentByAnotherProcessEndsTheRunByTheSignal) {
  if (onWindows()) GTEST_SKIP() << "Windows has no signals";
#if VEMRA32_SANITIZED
  GTEST_SKIP() << "the sanitizers take bus errors for their own";
#endif
  TempDir dir;
  const std::string text = shuffledNumbers(1000000, false);
  const Input inputs[] = {Input::path(dir.write("viewed.txt", text)), Input::bytes(text)};
  for (const Input& input : inputs) {
    SCOPED_TRACE(input.kind() == Input::Kind::Path ? "a file" : "a pipe");
    RunOptions options;
    options.input = input;
    options.onFirstOutput = [](pid_t child) { ASSERT_EQ(::kill(child, SIGBUS), 0); };
    ProcessResult result = runVemra(options);
    EXPECT_EQ(result.signal, SIGBUS) << describeEnd(result) << "; stderr " << visible(result.err);
  }
}

// Standard output opened on the input file itself, without truncating it
// (`1<>file` in a shell): the whole input is taken before the first line is
// written over it, so the file ends up holding the sorted lines.
TEST(InputFaults, AFileSortedOntoItselfEndsUpSorted) {
  TempDir dir;
  const NumberedLines lines = numberedLines(1000000, true);  // 9 MB in, 10 MB out
  const std::string path = dir.write("in-place.txt", lines.input);
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  RunOptions options;
  options.arguments = {path};
  options.output = Output::toDescriptor(fd);
  ProcessResult result = runVemra(options);
  ::close(fd);
  expectEnd(result, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(TempDir::read(path) == lines.out) << "the file was overwritten while it was read";
}

}  // namespace
}  // namespace vemra32::e2e
