#include "input/input_reader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "input/dos_text.h"
#include "platform/os.h"
#include "tests/unit_pipe.h"
#include "tests/unit_temp_file.h"

namespace vemra32 {
namespace {

using namespace std::string_literals;

// Reads everything a pipe delivers while another thread writes `bytes` into it,
// then drains what readUntil left unread so that the writer always finishes.
struct PipeRead {
  int status;
  std::string stored;
};

PipeRead readThroughPipe(const std::string& bytes, int stopByte) {
  int ends[2];
  if (int error = testing_support::openPipe(ends); error != 0) return {error, ""};
  std::thread writer([&] {
    os::writeAll(ends[1], bytes.data(), bytes.size());
    os::closeFile(ends[1]);
  });
  TextStore store;
  int status = readUntil(ends[0], stopByte, store, ThreadBudget::forThisProcess());
  char drain[4096];
  while (os::readSome(ends[0], drain, sizeof drain).bytes > 0) {
  }
  writer.join();
  os::closeFile(ends[0]);
  return {status, std::string(store.view())};
}

using testing_support::TempFile;

TEST(ReadUntil, StopsAtTheFirstCtrlZAndDeliversNothingAfterIt) {
  struct Case {
    std::string bytes;
    std::string expected;
  };
  const Case cases[] = {
      {"", ""},
      {"no stop byte\n", "no stop byte\n"},
      {"before\x1a"
       "after\n",
       "before"},
      {"\x1a"
       "all hidden",
       ""},
      {"one\x1atwo\x1athree", "one"},
      {"cr\r\x1a", "cr\r"},
      {"nul\0kept\n"s, "nul\0kept\n"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    PipeRead piped = readThroughPipe(c.bytes, CtrlZ);
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.stored, c.expected);

    TempFile file(c.bytes);
    ASSERT_GE(file.fd(), 0);
    TextStore store;
    EXPECT_EQ(readUntil(file.fd(), CtrlZ, store, ThreadBudget::forThisProcess()), 0);
    EXPECT_EQ(store.view(), c.expected);
  }
}

std::string numberedText(std::size_t atLeast) {
  std::string text;
  for (int i = 0; text.size() < atLeast; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

// Inputs larger than one read and than the store's first allocation: the
// store grows many times. A pipe delivers at most its capacity per read, so a
// stop byte early in the stream is followed by many more reads' worth of
// bytes that must not arrive.
TEST(ReadUntil, LargePipeInputStopsAtTheFirstCtrlZ) {
  const std::string big = numberedText(12u << 20);
  PipeRead whole = readThroughPipe(big, CtrlZ);
  EXPECT_EQ(whole.status, 0);
  EXPECT_TRUE(whole.stored == big) << "stored " << whole.stored.size() << " of " << big.size();

  for (std::size_t stopAt : {std::size_t{200'000}, big.size() - 1000, big.size() - 1}) {
    SCOPED_TRACE("Ctrl-Z at " + std::to_string(stopAt));
    std::string stopped = big;
    stopped[stopAt] = CtrlZ;
    PipeRead cut = readThroughPipe(stopped, CtrlZ);
    EXPECT_EQ(cut.status, 0);
    EXPECT_TRUE(cut.stored == big.substr(0, stopAt)) << "stored " << cut.stored.size();
  }
}

// Regular files are read in one allocation, big ones in parallel pieces; the
// first Ctrl-Z wins wherever it lies.
TEST(ReadUntil, LargeFileInputStopsAtTheFirstCtrlZ) {
  const std::string big = numberedText(10u << 20);
  struct Case {
    std::vector<std::size_t> stops;
    std::size_t expectedSize;
  };
  const std::size_t boundary = std::size_t{1} << 22;
  const Case cases[] = {
      {{}, big.size()},
      {{100}, 100},
      {{boundary - 1}, boundary - 1},
      {{boundary}, boundary},
      {{boundary + 1}, boundary + 1},
      {{9'000'000, 5'000'000}, 5'000'000},  // a later piece holds the earlier stop
      {{300, 9'000'000}, 300},
      {{big.size() - 1}, big.size() - 1},
      {{0}, 0},
  };
  for (const Case& c : cases) {
    std::string bytes = big;
    for (std::size_t stop : c.stops) bytes[stop] = CtrlZ;
    SCOPED_TRACE("expected size " + std::to_string(c.expectedSize));
    TempFile file(bytes);
    ASSERT_GE(file.fd(), 0);
    TextStore store;
    EXPECT_EQ(readUntil(file.fd(), CtrlZ, store, ThreadBudget::forThisProcess()), 0);
    EXPECT_TRUE(store.view() == std::string_view(big).substr(0, c.expectedSize))
        << "stored " << store.size();
  }
}

// A file read from where its descriptor stands, not from its start.
TEST(ReadUntil, ReadsFromTheCurrentPosition) {
  TempFile file("skipped|kept\n");
  ASSERT_GE(file.fd(), 0);
  ASSERT_EQ(os::seekTo(file.fd(), 8), 0);
  TextStore store;
  EXPECT_EQ(readUntil(file.fd(), CtrlZ, store, ThreadBudget::forThisProcess()), 0);
  EXPECT_EQ(store.view(), "kept\n");

  const std::string big = numberedText(9u << 20);
  TempFile bigFile(big);
  ASSERT_GE(bigFile.fd(), 0);
  ASSERT_EQ(os::seekTo(bigFile.fd(), 12345), 0);
  TextStore bigStore;
  EXPECT_EQ(readUntil(bigFile.fd(), CtrlZ, bigStore, ThreadBudget::forThisProcess()), 0);
  EXPECT_TRUE(bigStore.view() == std::string_view(big).substr(12345))
      << "stored " << bigStore.size();
}

TEST(ReadUntil, AReadErrorReturnsItsErrno) {
  TempFile file("closed before it is read\n");
  int fd = -1;
  ASSERT_EQ(os::openForReading(file.path().string(), fd), 0);
  os::closeFile(fd);
  TextStore closed;
  EXPECT_EQ(readUntil(fd, CtrlZ, closed, ThreadBudget::forThisProcess()), EBADF);
}

// Offsets are 64-bit on every system, also in 32-bit programs: a (sparse)
// file of more than 4 GiB is measured, read at and moved in correctly.
TEST(FileOffsets, ReachBeyondFourGibibytes) {
  constexpr std::uint64_t Far = (std::uint64_t{5} << 30) + 3;
  TempFile file("");
#if defined(_WIN32)
  // On Windows the file is not sparse: it takes disk space for all its length.
  if (std::filesystem::space(file.path().parent_path()).available < Far + (std::uint64_t{1} << 30))
    GTEST_SKIP() << "needs 6 GiB free on the disk of " << file.path().parent_path().string();
#endif
  std::filesystem::resize_file(file.path(), Far);
  std::ofstream(file.path(), std::ios::binary | std::ios::app) << "tail\n";
  int fd = -1;
  ASSERT_EQ(os::openForReading(file.path().string(), fd), 0);
  os::FileExtent extent;
  ASSERT_TRUE(os::regularFileExtent(fd, extent));
  EXPECT_EQ(extent.size, Far + 5);
  EXPECT_EQ(extent.position, 0u);

  char bytes[8] = {};
  os::ReadResult got = os::readAt(fd, bytes, sizeof bytes, Far);
  EXPECT_EQ(got.error, 0);
  EXPECT_EQ(std::string(bytes, got.bytes), "tail\n");

  ASSERT_EQ(os::seekTo(fd, Far + 1), 0);
  ASSERT_TRUE(os::regularFileExtent(fd, extent));
  EXPECT_EQ(extent.position, Far + 1);
  got = os::readSome(fd, bytes, sizeof bytes);
  EXPECT_EQ(std::string(bytes, got.bytes), "ail\n");
  os::closeFile(fd);
}

// Ctrl-Z right after a CR still ends the input, and that CR, now the last
// byte, is dropped.
TEST(ReadUntil, CarriageReturnBeforeCtrlZIsDroppedWithIt) {
  PipeRead piped = readThroughPipe("a\r\nb\r\x1a\r\nc\r\n", CtrlZ);
  ASSERT_EQ(piped.status, 0);
  std::string text = piped.stored;
  text.resize(dropCarriageReturns(text.data(), text.size()));
  EXPECT_EQ(text, "a\nb");
}

}  // namespace
}  // namespace vemra32
