#include "platform/input_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "front/dos_text.h"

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
  if (::pipe(ends) != 0) return {errno, ""};
  std::thread writer([&] {
    std::string_view rest = bytes;
    while (!rest.empty()) {
      ssize_t written = ::write(ends[1], rest.data(), rest.size());
      if (written <= 0) break;
      rest.remove_prefix(static_cast<std::size_t>(written));
    }
    ::close(ends[1]);
  });
  TextStore store;
  int status = readUntil(ends[0], stopByte, store, ThreadBudget::forThisProcess());
  char drain[4096];
  while (::read(ends[0], drain, sizeof drain) > 0) {
  }
  writer.join();
  ::close(ends[0]);
  return {status, std::string(store.view())};
}

// A temporary file holding `bytes`, removed at the end of the test.
class TempFile {
 public:
  explicit TempFile(const std::string& bytes) {
    char name[] = "/tmp/vemra32_input_XXXXXX";
    fd_ = ::mkstemp(name);
    path_ = name;
    if (fd_ >= 0) {
      EXPECT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
      ::lseek(fd_, 0, SEEK_SET);
    }
  }
  ~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    ::unlink(path_.c_str());
  }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  std::string path_;
};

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
// store grows many times, also after it has asked for huge pages. A pipe
// delivers at most its capacity per read, so a stop byte early in the stream
// is followed by many more reads' worth of bytes that must not arrive.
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
  ASSERT_EQ(::lseek(file.fd(), 8, SEEK_SET), 8);
  TextStore store;
  EXPECT_EQ(readUntil(file.fd(), CtrlZ, store, ThreadBudget::forThisProcess()), 0);
  EXPECT_EQ(store.view(), "kept\n");

  const std::string big = numberedText(9u << 20);
  TempFile bigFile(big);
  ASSERT_GE(bigFile.fd(), 0);
  ASSERT_EQ(::lseek(bigFile.fd(), 12345, SEEK_SET), 12345);
  TextStore bigStore;
  EXPECT_EQ(readUntil(bigFile.fd(), CtrlZ, bigStore, ThreadBudget::forThisProcess()), 0);
  EXPECT_TRUE(bigStore.view() == std::string_view(big).substr(12345))
      << "stored " << bigStore.size();
}

TEST(ReadUntil, AReadErrorReturnsItsErrno) {
  int directory = ::open("/", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(directory, 0);
  TextStore store;
  EXPECT_EQ(readUntil(directory, CtrlZ, store, ThreadBudget::forThisProcess()), EISDIR);
  ::close(directory);

  TextStore closed;
  int fd = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(fd, 0);
  ::close(fd);
  EXPECT_EQ(readUntil(fd, CtrlZ, closed, ThreadBudget::forThisProcess()), EBADF);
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
