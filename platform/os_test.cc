#include "platform/os.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "tests/unit_temp_file.h"

#if defined(__linux__)
#include <sched.h>
#include <unistd.h>
#endif

namespace vemra32::os {
namespace {

using testing_support::TempFile;

// A directory is refused when it is opened, with the same errno everywhere,
// and a missing file with ENOENT.
TEST(OpenForReading, RefusesADirectoryAsEISDIRAndAMissingFileAsENOENT) {
  int fd = -1;
  EXPECT_EQ(openForReading(std::filesystem::temp_directory_path().string(), fd), EISDIR);
  TempFile file("");
  EXPECT_EQ(openForReading(file.path().string() + ".missing", fd), ENOENT);
  EXPECT_EQ(fd, -1);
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
