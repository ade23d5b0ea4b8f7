#include "platform/input_reader.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/huge_pages.h"
#include "platform/parallel.h"

namespace vemra32 {
namespace {

constexpr std::size_t MinimumRoom = std::size_t{1} << 16;
constexpr std::size_t MaxReadCall = std::size_t{1} << 30;
// Regular files at least this big are read by several threads at once.
constexpr std::size_t ParallelReadBytes = std::size_t{1} << 22;
constexpr std::size_t ReadPieceBytes = std::size_t{1} << 22;

// The size a regular file announces, so that it is read in one allocation.
std::size_t expectedSize(int fd, off_t& position) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  position = ::lseek(fd, 0, SEEK_CUR);
  if (position < 0 || position > info.st_size) return 0;
  return static_cast<std::size_t>(info.st_size - position);
}

// Reads exactly `size` bytes at `offset` unless the file ends first. Returns
// the bytes read, or -1 with errno set.
ssize_t readFully(int fd, char* into, std::size_t size, off_t offset) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t got = ::pread(fd, into + done, size - done, offset + static_cast<off_t>(done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

// Reads the `size` bytes a regular file announced from `position` on, in
// pieces on all cores, and cuts them at the first `stopByte`. Returns 0 or an
// errno; `stopped` tells whether reading has ended (stop byte, or the file
// was shorter than announced).
int readAnnounced(int fd, off_t position, std::size_t size, int stopByte, TextStore& store,
                  bool& stopped) {
  char* base = store.end();
  std::size_t pieces = (size + ReadPieceBytes - 1) / ReadPieceBytes;
  std::atomic<int> failure{0};
  std::atomic<std::size_t> end{size};  // the first byte not delivered
  useThreadsFor(size, 0);
  parallelTasks(pieces, [&](std::size_t piece) {
    std::size_t begin = piece * ReadPieceBytes;
    std::size_t length = std::min(ReadPieceBytes, size - begin);
    ssize_t got = readFully(fd, base + begin, length, position + static_cast<off_t>(begin));
    if (got < 0) {
      failure.store(errno);
      return;
    }
    auto* stop = static_cast<const char*>(std::memchr(base + begin, stopByte, got));
    std::size_t last = stop != nullptr ? static_cast<std::size_t>(stop - base)
                                       : begin + static_cast<std::size_t>(got);
    if (last < begin + length) {
      std::size_t seen = end.load();
      while (last < seen && !end.compare_exchange_weak(seen, last)) {
      }
    }
  });
  if (int error = failure.load(); error != 0) return error;
  store.grow(end.load());
  stopped = end.load() != size;
  if (!stopped && ::lseek(fd, position + static_cast<off_t>(size), SEEK_SET) < 0) return errno;
  return 0;
}

}  // namespace

TextStore::~TextStore() {
  if (data_ != nullptr) ::munmap(data_, capacity_);
}

// The store is mapped memory of its own, so that growing it moves page-table
// entries (mremap) instead of copying the text read so far.
bool TextStore::reserveMore(std::size_t extra) {
  if (capacity_ - size_ >= extra) return true;
  if (extra > SIZE_MAX / 2 - size_) return false;
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  std::size_t wanted = std::max(size_ + extra, capacity_ + capacity_ / 2);
  wanted = (wanted + page - 1) / page * page;
  void* block = data_ == nullptr ? ::mmap(nullptr, wanted, PROT_READ | PROT_WRITE,
                                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                 : ::mremap(data_, capacity_, wanted, MREMAP_MAYMOVE);
  if (block == MAP_FAILED) return false;
  data_ = static_cast<char*>(block);
  capacity_ = wanted;
  if (capacity_ >= HugePageHintBytes) preferHugePages(data_, capacity_);
  return true;
}

int readUntil(int fd, int stopByte, TextStore& store) {
  off_t position = 0;
  std::size_t announced = expectedSize(fd, position);
  // One byte more than announced, so that the end of the file is seen
  // without growing the store.
  if (!store.reserveMore(std::max(MinimumRoom, announced + 1))) return ENOMEM;
  if (announced >= ParallelReadBytes) {
    bool stopped = false;
    if (int error = readAnnounced(fd, position, announced, stopByte, store, stopped); error != 0) {
      return error;
    }
    if (stopped) return 0;
  }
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
