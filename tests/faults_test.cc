// End to end: failing devices, odd inputs and exhausted memory. Each case
// states the condition and the exact standard output, standard error and
// exit status (or signal): no fault may pass for success, and no accepted
// line may be lost or altered.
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
#include "tests/temp_dir.h"

namespace vemra32::e2e {
namespace {

// The report of a failed read or write: the runtime's text for `errnoName`.
std::string libraryError(const std::string& errnoName) {
  return "\r\nvemra32: " + systemText(errnoName) + "\r\n";
}
constexpr std::string_view RecordsExhausted = "Virtual memory exceeded in `new'\r\n";

// `count` lines "00000000" to the last number, each with a line feed, and
// the same in the DOS text the program writes.
struct NumberedLines {
  std::string input;
  std::string out;
};
NumberedLines numberedLines(int count, bool descending = false) {
  NumberedLines lines;
  char line[16];
  for (int i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, "%08d", descending ? count - 1 - i : i);
    lines.input.append(line).append("\n");
  }
  for (int i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, "%08d", i);
    lines.out.append(line).append("\r\n");
  }
  return lines;
}

void expectEnd(const ProcessResult& result, int status) {
  EXPECT_TRUE(result.exited()) << describeEnd(result) << "; stderr " << visible(result.err);
  EXPECT_EQ(result.exitStatus, status);
}

// ---- Writing the output fails ----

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

// ---- Reading the input fails or the input is odd ----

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

// The DOS text rules, independently: the records the input must yield.
std::vector<std::string> modelRecords(std::string_view input);
// The program's output split at its line ends; `wellFormed` is false when
// it does not end with one.
std::vector<std::string> outputRecords(std::string_view out, bool& wellFormed);
bool unsignedLess(const std::string& a, const std::string& b);

// A big file is viewed in place on systems that can, so a file cut short
// while it is sorted either ends the run with the report of a failed read
// (status 2), or, where it was cut before it was viewed or is read, ends the
// input early. A read that races with the truncation may see zeros where the
// file was cut (the kernel's doing), so only the lines that stay in the file
// are checked: all are listed, and the output is well formed and in order.
// Either way no signal ends the run, and what is written is whole lines in
// order.
TEST(InputFaults, AFileThatShrinksOrVanishesWhileSortedIsListedAsFarAsReadOrReported) {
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
// the lines it found, or, where the text changed between the passes of its
// decoding, reports a failed read. Built with sanitizers, a stray access
// ends the run with their report instead.
TEST(InputFaults, AFileRewrittenWhileSortedEndsInAListingOrAReport) {
  TempDir dir;
  const std::string path = dir.write("rewritten.txt", numberedLines(2000000, true).input);
  const std::vector<std::vector<std::string>> optionSets = {
      {path}, {"-r", "-u", path}, {"+1", path}, {"-n", path}, {"-v", path}};
  for (const std::vector<std::string>& arguments : optionSets) {
    SCOPED_TRACE(arguments.front());
    std::atomic<bool> running{true};
    std::thread rewriter([&] {
      int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      std::mt19937_64 random(arguments.size());
      const char alphabet[] = "\n\n\n\r 0a1b2c3d\xff\t";
      std::string bytes(4096, ' ');
      while (running) {
        for (char& byte : bytes) byte = alphabet[random() % (sizeof alphabet - 1)];
        const auto offset = static_cast<off_t>(random() % (18000000 - bytes.size()));
        EXPECT_GT(::pwrite(fd, bytes.data(), random() % bytes.size() + 1, offset), 0);
      }
      ::close(fd);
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

// ---- Odd but valid input ----

std::vector<std::string> modelRecords(std::string_view input) {
  std::string text;
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '\x1a') break;
    if (input[i] == '\r') {
      if (++i == input.size() || input[i] == '\x1a') break;
    }
    text += input[i];
  }
  std::vector<std::string> records;
  std::string piece;
  for (char byte : text) {
    if (byte == '\n') {
      records.push_back(piece);
      piece.clear();
      continue;
    }
    piece += byte;
    if (piece.size() == 4095) {
      records.push_back(piece);
      piece.clear();
    }
  }
  if (!piece.empty()) records.push_back(piece);
  return records;
}

// A record never holds a line feed, so the first CR LF ends it.
std::vector<std::string> outputRecords(std::string_view out, bool& wellFormed) {
  std::vector<std::string> records;
  wellFormed = true;
  while (!out.empty()) {
    std::size_t end = out.find("\r\n");
    if (end == std::string_view::npos) {
      wellFormed = false;
      break;
    }
    records.emplace_back(out.substr(0, end));
    out.remove_prefix(end + 2);
  }
  return records;
}

bool unsignedLess(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

// Random bytes of every kind: NUL, CR, LF, blanks, colons, backslashes, high
// bytes, lines from empty to longer than 4095 bytes; Ctrl-Z only at the end,
// followed by bytes that must not be read.
std::string garbage(unsigned seed) {
  std::mt19937 random(seed);
  const std::string special = std::string("\0\r\n\n\n :::\\\\\t\x84\xff\x80 0123456789+-", 28);
  std::string bytes;
  while (bytes.size() < (1u << 20)) {
    std::size_t runLength = random() % 8 == 0 ? random() % 9000 : random() % 40;
    for (std::size_t i = 0; i < runLength; ++i) {
      unsigned pick = random() % 4;
      char byte =
          pick == 0 ? special[random() % special.size()] : static_cast<char>(random() % 256);
      if (byte == '\x1a') byte = 'z';
      if (runLength > 100 && byte == '\n') byte = 'y';
      bytes += byte;
    }
    bytes += '\n';
  }
  bytes += '\x1a';
  for (int i = 0; i < 1000; ++i) bytes += static_cast<char>(random() % 256);
  return bytes;
}

TEST(OddInput, BinaryGarbageIsSortedWithoutLosingOrChangingARecord) {
  const std::vector<std::vector<std::string>> permutingOptions = {
      {"-r"}, {"-n"}, {"-n", "-r"}, {"-p"}, {"-p", "-r"}, {"+2"}, {"+1", "-p", "-r"}, {"+3", "-n"},
  };
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string input = garbage(seed);
    std::vector<std::string> records = modelRecords(input);
    std::sort(records.begin(), records.end(), unsignedLess);
    ASSERT_GT(records.size(), 1000u);

    // Whole lines: the order is known exactly.
    ProcessResult result = runVemra({}, Input::bytes(input));
    expectEnd(result, 0);
    EXPECT_EQ(result.err, "");
    bool wellFormed = false;
    std::vector<std::string> listed = outputRecords(result.out, wellFormed);
    EXPECT_TRUE(wellFormed);
    EXPECT_TRUE(listed == records) << "not the sorted records";

    std::vector<std::string> unique = records;
    unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
    result = runVemra({"-u"}, Input::bytes(input));
    expectEnd(result, 0);
    EXPECT_TRUE(outputRecords(result.out, wellFormed) == unique) << "not the distinct records";

    std::vector<std::string> kept;
    for (const std::string& record : records) {
      if (record.find(":\\") == std::string::npos) kept.push_back("  " + record);
    }
    result = runVemra({"-v"}, Input::bytes(input));
    expectEnd(result, 0);
    listed = outputRecords(result.out, wellFormed);
    std::sort(listed.begin(), listed.end(), unsignedLess);
    std::sort(kept.begin(), kept.end(), unsignedLess);
    EXPECT_TRUE(listed == kept) << "-v: not the records without a DOS path";

    // Other keys: the same records in some order.
    for (const std::vector<std::string>& arguments : permutingOptions) {
      SCOPED_TRACE(::testing::PrintToString(arguments));
      result = runVemra(arguments, Input::bytes(input));
      expectEnd(result, 0);
      EXPECT_EQ(result.err, "");
      listed = outputRecords(result.out, wellFormed);
      EXPECT_TRUE(wellFormed);
      std::sort(listed.begin(), listed.end(), unsignedLess);
      EXPECT_TRUE(listed == records) << "not a permutation of the records";
    }
  }
}

TEST(OddInput, ALineOfElevenMegabytesBecomesPiecesOf4095Bytes) {
  // 11,000,000 bytes of "abcdefghij" without a line feed. 4095 is 5 mod 10,
  // so the pieces begin alternately with 'a' and with 'f': 1343 of each,
  // then a rest of 830 bytes that begins with 'a'.
  std::string fromA, fromF, rest;
  for (int i = 0; i < 409; ++i) fromA += "abcdefghij";
  fromA += "abcde";
  for (int i = 0; i < 409; ++i) fromF += "fghijabcde";
  fromF += "fghij";
  for (int i = 0; i < 83; ++i) rest += "abcdefghij";
  std::string expected = rest + "\r\n";
  for (int i = 0; i < 1343; ++i) expected += fromA + "\r\n";
  for (int i = 0; i < 1343; ++i) expected += fromF + "\r\n";

  ProcessResult result = runVemra({}, Input::repeated("abcdefghij", 1100000));
  expectEnd(result, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out.size(), expected.size());
  EXPECT_TRUE(result.out == expected);

  // Reversed, the pieces that begin with 'f' come first; equal pieces are
  // one chain each.
  std::string reversed;
  for (int i = 0; i < 1343; ++i) reversed += fromF + "\r\n";
  for (int i = 0; i < 1343; ++i) reversed += fromA + "\r\n";
  reversed += rest + "\r\n";
  result = runVemra({"-r"}, Input::repeated("abcdefghij", 1100000));
  expectEnd(result, 0);
  EXPECT_TRUE(result.out == reversed);

  result = runVemra({"-u"}, Input::repeated("abcdefghij", 1100000));
  expectEnd(result, 0);
  EXPECT_EQ(result.out, rest + "\r\n" + fromA + "\r\n" + fromF + "\r\n");
}

TEST(OddInput, AHugeFieldCountLeavesEveryKeyEmpty) {
  // Every key is empty, so all lines are equal and keep their input order.
  const NumberedLines lines = numberedLines(100000, true);
  std::string inputOrder;
  for (std::size_t at = 0; at < lines.input.size(); at += 9) {
    inputOrder += lines.input.substr(at, 8) + "\r\n";
  }
  const std::vector<std::vector<std::string>> argumentSets = {
      {"+2147483647"},       {"+99999999999"},      {"+2147483647", "-r"},
      {"+2147483647", "-n"}, {"+2147483647", "-p"},
  };
  for (const std::vector<std::string>& arguments : argumentSets) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    RunOptions options;
    options.arguments = arguments;
    options.input = Input::bytes(lines.input);
    options.timeout = std::chrono::seconds(30);  // a loop per field would not end
    ProcessResult result = runVemra(options);
    expectEnd(result, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(result.out == inputOrder) << visible(result.out);
  }
  ProcessResult unique = runVemra({"+2147483647", "-u"}, Input::bytes(lines.input));
  EXPECT_EQ(unique.out, "00099999\r\n");
}

TEST(OddInput, AMillionEmptyLines) {
  constexpr std::size_t Count = 1000000;
  std::string empty, indented;
  for (std::size_t i = 0; i < Count; ++i) empty += "\r\n";
  for (std::size_t i = 0; i < Count; ++i) indented += "  \r\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string pattern;
    std::string out;
  };
  const Case cases[] = {
      {{}, "\n", empty},           {{}, "\r\n", empty},          {{"-r"}, "\n", empty},
      {{"-n", "+1"}, "\n", empty}, {{"-p"}, "\n", empty},        {{"-v"}, "\n", indented},
      {{"-u"}, "\n", "\r\n"},      {{"-u", "-p"}, "\n", "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments) + " " + visible(c.pattern));
    ProcessResult result = runVemra(c.arguments, Input::repeated(c.pattern, Count));
    expectEnd(result, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out.size(), c.out.size());
    EXPECT_TRUE(result.out == c.out);
  }
}

// ---- Memory runs out ----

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
// these cases cannot be run against a Windows program here.
#if VEMRA32_SANITIZED
#define SKIP_UNDER_SANITIZER() GTEST_SKIP() << "address-space limits do not leave room for ASan"
#else
#define SKIP_UNDER_SANITIZER()                                                         \
  if (onWindows()) GTEST_SKIP() << "untestable under Wine: it aborts under RLIMIT_AS"; \
  static_cast<void>(0)
#endif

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
  const std::string line = std::string(3999, 'x') + "\n";
  RunOptions options;
  options.input = Input::repeated(line, 7500);
  options.addressSpaceLimit = rlim_t{40} << 20;
  ProcessResult result = runVemra(options);
  expectEnd(result, 0);
  EXPECT_EQ(visible(result.err), "");
  EXPECT_EQ(result.out.size(), std::size_t{7500} * (line.size() + 1));
}

// Threads must not make a limit harder to meet: their stacks are small, they
// keep no heaps of their own, and when memory runs out they are ended and the
// allocation tried again. So under every limit a run on all CPUs ends as a
// run on one CPU does, and 150 MiB is plenty for these 15 MB (a run's
// resident peak is well under 100 MB).
TEST(MemoryLimits, TheOutcomeUnderALimitDoesNotDependOnTheCpus) {
  SKIP_UNDER_SANITIZER();
  std::vector<int> numbers(2000000);
  for (std::size_t i = 0; i < numbers.size(); ++i) numbers[i] = static_cast<int>(i) + 1;
  std::shuffle(numbers.begin(), numbers.end(), std::mt19937(5));
  std::string text;
  for (int number : numbers) text.append(std::to_string(number)).append("\n");
  TempDir dir;
  const std::string path = dir.write("shuffled.txt", text);
  for (rlim_t mebibytes : {48, 64, 100, 150, 250, 400, 600}) {
    SCOPED_TRACE(std::to_string(mebibytes) + " MiB");
    ProcessResult outcome[2];
    for (int one = 0; one < 2; ++one) {
      RunOptions options;
      options.arguments = {path};
      options.addressSpaceLimit = mebibytes << 20;
      if (one) options.cpus = 1;
      outcome[one] = runVemra(options);
      ASSERT_TRUE(outcome[one].exited()) << describeEnd(outcome[one]);
    }
    EXPECT_EQ(outcome[0].exitStatus, outcome[1].exitStatus);
    EXPECT_EQ(visible(outcome[0].err), visible(outcome[1].err));
    EXPECT_TRUE(outcome[0].out == outcome[1].out);
    if (mebibytes >= 150) {
      EXPECT_EQ(outcome[0].exitStatus, 0) << visible(outcome[0].err);
    }
  }
}

}  // namespace
}  // namespace vemra32::e2e
