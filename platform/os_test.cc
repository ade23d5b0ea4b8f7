#include "platform/os.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "tests/unit_temp_file.h"

#if defined(__linux__)
#include <fcntl.h>
#include <sched.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <thread>
#include <vector>

#include "tests/refuse_threads.h"
#endif

namespace vemra32::os {
namespace {

using testing_support::nameOf;
using testing_support::TempFile;

// A directory is refused when it is opened, with the same errno everywhere,
// and a missing file with ENOENT.
TEST(OpenForReading, RefusesADirectoryAsEISDIRAndAMissingFileAsENOENT) {
  int fd = -1;
  EXPECT_EQ(openForReading(nameOf(std::filesystem::temp_directory_path()), fd), EISDIR);
  TempFile file("");
  EXPECT_EQ(openForReading(nameOf(file.path()) + ".missing", fd), ENOENT);
  EXPECT_EQ(fd, -1);
}

// Names are carried as UTF-8 on Windows and opened by their UTF-16 form:
// a name in any script, beyond the BMP too, opens the file it names.
TEST(OpenForReading, OpensANameInAnyScript) {
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               u8"vemra32-\u043E\u0442\u0447\u0451\u0442-\u62A5\u544A-\U0001F600-";
  path += std::to_string(std::random_device{}()) + ".txt";  // tests run in parallel
  std::ofstream(path, std::ios::binary) << "contents";
  int fd = -1;
  ASSERT_EQ(openForReading(nameOf(path), fd), 0) << nameOf(path);
  char bytes[16];
  ReadResult read = readSome(fd, bytes, sizeof bytes);
  closeFile(fd);
  std::filesystem::remove(path);
  EXPECT_EQ(std::string(bytes, read.bytes), "contents");
}

#if defined(__linux__)
// A thread started away from its starter's processor must not stay held
// away from it: once running it may use every processor of the process.
TEST(StartThread, TheThreadRunsOnEveryProcessorOfTheProcess) {
  struct Seen {
    cpu_set_t processors;
    bool known = false;
  } seen;
  Thread thread;
  ASSERT_TRUE(startThread(
      thread,
      [](void* raw) {
        auto& s = *static_cast<Seen*>(raw);
        s.known = ::sched_getaffinity(0, sizeof s.processors, &s.processors) == 0;
      },
      &seen, std::size_t{64} << 10));
  joinThread(thread);
  cpu_set_t process;
  ASSERT_EQ(::sched_getaffinity(::getpid(), sizeof process, &process), 0);
  ASSERT_TRUE(seen.known);
  EXPECT_TRUE(CPU_EQUAL(&seen.processors, &process));
  EXPECT_EQ(static_cast<std::size_t>(CPU_COUNT(&seen.processors)), usableProcessors());
}

// The first whole number after `field` in `text`, or -1.
long numberAfter(std::string_view text, std::string_view field) {
  std::size_t at = text.find(field);
  if (at == std::string_view::npos) return -1;
  return std::strtol(std::string(text.substr(at + field.size(), 32)).c_str(), nullptr, 10);
}

// The text of a small file of the system's, read without the heap (whose
// growth would show in the figures read).
std::string_view readSmallFile(const char* path, char (&buffer)[4096]) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  ssize_t got = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  return {buffer, got > 0 ? static_cast<std::size_t>(got) : 0};
}

// Standard error becomes a pipe that nobody reads and that holds no more
// bytes: a write to it waits for ever.
void makeStandardErrorAFullPipe() {
  int ends[2];
  if (::pipe(ends) != 0) std::_Exit(100);
  ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
  const char bytes[4096] = {};
  while (::write(ends[1], bytes, sizeof bytes) > 0) {
  }
  ::fcntl(ends[1], F_SETFL, 0);
  ::dup2(ends[1], StandardError);
}

// Several threads read a view whose file was cut to nothing, all at once;
// standard error is a full pipe, so the thread that reports waits in its
// write for ever. Once every thread waits in a system call, the process
// ends with the number of threads waiting in write: the reporters.
[[noreturn]] void faultManyThreadsAtOnce() {
  constexpr std::size_t Threads = 8;
  const std::size_t page = pageSize();
  TempFile file(std::string(Threads * page, 'x'));
  FileView view;
  if (!viewFile(file.fd(), 0, Threads * page, view)) std::_Exit(101);
  std::filesystem::resize_file(file.path(), 0);
  makeStandardErrorAFullPipe();
  endOnLostViewBytes(view, "lost\n", 3);
  std::atomic<std::size_t> ready{0};
  std::atomic<bool> go{false};
  std::vector<pid_t> threadIds(Threads);
  for (std::size_t i = 0; i < Threads; ++i) {
    std::thread([&, i] {
      threadIds[i] = ::gettid();
      ++ready;
      while (!go) {
      }
      static_cast<void>(*static_cast<volatile char*>(view.data + i * page));
    }).detach();
  }
  while (ready < Threads) {
  }
  go = true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    std::size_t waiting = 0;
    std::size_t writing = 0;
    for (pid_t id : threadIds) {
      char buffer[4096];
      const std::string path = "/proc/self/task/" + std::to_string(id) + "/syscall";
      // "running", or -1 outside a system call, or the call's number.
      const std::string_view state = readSmallFile(path.c_str(), buffer);
      const long call =
          !state.empty() && state[0] >= '0' && state[0] <= '9' ? numberAfter(state, "") : -1;
      if (call >= 0) ++waiting;
      if (call == SYS_write) ++writing;
    }
    if (waiting == Threads) std::_Exit(static_cast<int>(writing));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::_Exit(102);
}

// The children of these death tests are forked without exec: each makes its
// own threads, and a program under qemu-user cannot exec itself again.
TEST(EndOnLostViewBytes, ThreadsThatFaultAtOnceWriteOneReport) {
  if (std::getenv("VEMRA32_EMULATOR") != nullptr) {
    GTEST_SKIP()
        << "/proc/self/task/*/syscall shows the emulator's system calls, not the program's";
  }
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(faultManyThreadsAtOnce(), testing::ExitedWithCode(1), "");
}

// Ends the process with 0 when a thread the system refuses leaves the
// address space as it was.
[[noreturn]] void startARefusedThread() {
  if (!testing_support::refuseThreads()) std::_Exit(100);
  char buffer[4096];
  const long before = numberAfter(readSmallFile("/proc/self/status", buffer), "VmSize:");
  Thread thread;
  if (startThread(
          thread, [](void*) {}, nullptr, std::size_t{1} << 20))
    std::_Exit(101);
  const long after = numberAfter(readSmallFile("/proc/self/status", buffer), "VmSize:");
  std::_Exit(before > 0 && after == before ? 0 : 1);
}

// Whether a child can make the system refuse its threads: qemu-user, for
// one, takes no seccomp filter from the program it runs.
bool threadsCanBeRefused() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(testing_support::refuseThreads() ? 0 : 1);
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

TEST(StartThread, AThreadTheSystemRefusesGivesItsStackBack) {
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
  GTEST_SKIP() << "ThreadSanitizer maps memory of its own for every thread it is asked to start";
#endif
#endif
  if (!threadsCanBeRefused()) GTEST_SKIP() << "this system takes no seccomp filter";
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(startARefusedThread(), testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
}  // namespace vemra32::os
