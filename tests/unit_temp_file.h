// A temporary file for the unit tests, opened for reading, removed when the
// object goes away.
#ifndef VEMRA32_TESTS_UNIT_TEMP_FILE_H_
#define VEMRA32_TESTS_UNIT_TEMP_FILE_H_

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/os.h"

namespace vemra32::testing_support {

// `path` as the program carries names (platform/os.h): UTF-8 on Windows,
// where path::string() would give the lossy ANSI code page; the bytes
// elsewhere.
inline std::string nameOf(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return {utf8.begin(), utf8.end()};
}

// A temporary file holding `bytes`, removed at the end of the test.
class TempFile {
 public:
  explicit TempFile(const std::string& bytes) : path_(uniquePath()) {
    std::ofstream(path_, std::ios::binary) << bytes;
    EXPECT_EQ(os::openForReading(nameOf(path_), fd_), 0) << path_;
  }
  ~TempFile() {
    if (fd_ >= 0) os::closeFile(fd_);
    std::filesystem::remove(path_);
  }
  int fd() const { return fd_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  // Tests run in parallel processes: a random part keeps their names apart.
  static std::filesystem::path uniquePath() {
    static const unsigned processPart = std::random_device{}();
    static std::atomic<int> serial{0};
    auto name = "vemra32_input_" + std::to_string(processPart) + "_" +
                std::to_string(serial.fetch_add(1)) + ".txt";
    return std::filesystem::temp_directory_path() / name;
  }

  int fd_ = -1;
  std::filesystem::path path_;
};

}  // namespace vemra32::testing_support

#endif  // VEMRA32_TESTS_UNIT_TEMP_FILE_H_
