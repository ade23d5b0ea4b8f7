#include "platform/input_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vemra32 {
namespace {

constexpr std::size_t MinimumRoom = std::size_t{1} << 16;
constexpr std::size_t MaxReadCall = std::size_t{1} << 30;

// The size a regular file announces, so that it is read in one allocation.
std::size_t expectedSize(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  off_t position = ::lseek(fd, 0, SEEK_CUR);
  if (position < 0 || position > info.st_size) return 0;
  return static_cast<std::size_t>(info.st_size - position);
}

}  // namespace

TextStore::~TextStore() { std::free(data_); }

bool TextStore::reserveMore(std::size_t extra) {
  if (capacity_ - size_ >= extra) return true;
  std::size_t wanted = std::max(size_ + extra, capacity_ + capacity_ / 2);
  void* moved = std::realloc(data_, wanted);
  if (moved == nullptr) return false;
  data_ = static_cast<char*>(moved);
  capacity_ = wanted;
  return true;
}

int readUntil(int fd, int stopByte, TextStore& store) {
  // One byte more than announced, so that the end of the file is seen
  // without growing the store.
  if (!store.reserveMore(std::max(MinimumRoom, expectedSize(fd) + 1))) return ENOMEM;
  for (;;) {
    if (store.room() == 0 && !store.reserveMore(MinimumRoom)) return ENOMEM;
    ssize_t got = ::read(fd, store.end(), std::min(store.room(), MaxReadCall));
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) return 0;
    const char* stop = static_cast<const char*>(std::memchr(store.end(), stopByte, got));
    if (stop != nullptr) {
      store.grow(static_cast<std::size_t>(stop - store.end()));
      return 0;
    }
    store.grow(static_cast<std::size_t>(got));
  }
}

}  // namespace vemra32
