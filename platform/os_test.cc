#include "platform/os.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "tests/unit_temp_file.h"

#if defined(__linux__)
#include <sched.h>
#include <unistd.h>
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
#endif

}  // namespace
}  // namespace vemra32::os
