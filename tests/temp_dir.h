// A fresh directory for one test's files, removed with everything in it when
// the object goes away. File systems mounted inside it are detached first.
#ifndef VEMRA32_TESTS_TEMP_DIR_H_
#define VEMRA32_TESTS_TEMP_DIR_H_

#include <string>
#include <string_view>
#include <vector>

namespace vemra32::e2e {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // The path of `name` inside the directory.
  std::string file(std::string_view name) const;
  // Creates or replaces `name` with `bytes`; returns its path.
  std::string write(std::string_view name, std::string_view bytes) const;
  // Reads a whole file.
  static std::string read(const std::string& path);
  // Mounts a tmpfs of `bytes` at the new directory `name`; returns its path,
  // or an empty string with `reason` set when mounting is not possible here.
  std::string mountTmpfs(std::string_view name, std::size_t bytes, std::string& reason);

 private:
  std::string path_;
  std::vector<std::string> mounts_;
};

}  // namespace vemra32::e2e

#endif  // VEMRA32_TESTS_TEMP_DIR_H_
