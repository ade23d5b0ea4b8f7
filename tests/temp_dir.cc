#include "tests/temp_dir.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vemra32::e2e {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vemra32-e2e-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  for (const std::string& mount : mounts_) ::umount2(mount.c_str(), MNT_DETACH);
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(std::string_view name) const { return path_ + "/" + std::string(name); }

std::string TempDir::write(std::string_view name, std::string_view bytes) const {
  std::string target = file(name);
  std::ofstream stream(target, std::ios::binary | std::ios::trunc);
  stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!stream.flush()) throw std::runtime_error("cannot write " + target);
  return target;
}

std::string TempDir::read(const std::string& path) {
  std::ifstream stream(path, std::ios::binary);
  if (!stream) throw std::runtime_error("cannot read " + path);
  std::ostringstream bytes;
  bytes << stream.rdbuf();
  return bytes.str();
}

std::string TempDir::mountTmpfs(std::string_view name, std::size_t bytes, std::string& reason) {
  std::string target = file(name);
  if (::mkdir(target.c_str(), 0755) != 0) {
    reason = "mkdir " + target + ": " + std::strerror(errno);
    return {};
  }
  std::string size = "size=" + std::to_string(bytes);
  if (::mount("tmpfs", target.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, size.c_str()) != 0) {
    reason = "mount -t tmpfs -o " + size + ": " + std::strerror(errno);
    return {};
  }
  mounts_.push_back(target);
  return target;
}

}  // namespace vemra32::e2e
