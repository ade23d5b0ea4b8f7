#include "input/input_reader.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "common/tuning.h"
#include "platform/os.h"
#include "platform/parallel.h"

namespace vemra32 {
namespace {

// The size a regular file announces from its current position on, so that
// it is read in one allocation; 0 for other inputs.
std::size_t expectedSize(int fd, std::uint64_t& position) {
  os::FileExtent extent;
  if (!os::regularFileExtent(fd, extent) || extent.position > extent.size) return 0;
  if (extent.size - extent.position > SIZE_MAX / 2) return 0;  // beyond the address space
  position = extent.position;
  return static_cast<std::size_t>(extent.size - extent.position);
}

// Reads exactly `size` bytes at `offset` unless the file ends first. Returns
// the bytes read, or the errno of the failed read.
os::ReadResult readFully(int fd, char* into, std::size_t size, std::uint64_t offset) {
  std::size_t done = 0;
  while (done < size) {
    os::ReadResult got = os::readAt(fd, into + done, size - done, offset + done);
    if (got.error != 0) return got;
    if (got.bytes == 0) break;
    done += got.bytes;
  }
  return {done, 0};
}

// Reads the `size` bytes a regular file announced from `position` on, in
// pieces on several threads, and cuts them at the first `stopByte`. Returns 0 or an
// errno; `stopped` tells whether reading has ended (stop byte, or the file
// was shorter than announced).
int readAnnounced(int fd, std::uint64_t position, std::size_t size, int stopByte, TextStore& store,
                  ThreadBudget budget, bool& stopped) {
  char* base = store.end();
  std::size_t pieces = (size + ReadPieceBytes - 1) / ReadPieceBytes;
  std::atomic<int> failure{0};
  std::atomic<std::size_t> end{size};  // the first byte not delivered
  parallelTasks(budget.forText(size), pieces, [&](std::size_t piece) {
    std::size_t begin = piece * ReadPieceBytes;
    std::size_t length = std::min(ReadPieceBytes, size - begin);
    os::ReadResult got = readFully(fd, base + begin, length, position + begin);
    if (got.error != 0) {
      failure.store(got.error);
      return;
    }
    auto* stop = static_cast<const char*>(std::memchr(base + begin, stopByte, got.bytes));
    std::size_t last = stop != nullptr ? static_cast<std::size_t>(stop - base) : begin + got.bytes;
    if (last < begin + length) {
      std::size_t seen = end.load();
      while (last < seen && !end.compare_exchange_weak(seen, last)) {
      }
    }
  });
  if (int error = failure.load(); error != 0) return error;
  store.commit(end.load());
  stopped = end.load() != size;
  return stopped ? 0 : os::seekTo(fd, position + size);
}

}  // namespace

int readUntil(int fd, int stopByte, TextStore& store, ThreadBudget budget) {
  std::uint64_t position = 0;
  std::size_t announced = expectedSize(fd, position);
  // One byte more than announced, so that the end of the file is seen
  // without growing the store.
  if (!store.reserveMore(std::max(MinimumRoom, announced + 1))) return ENOMEM;
  if (announced >= ParallelReadBytes) {
    bool stopped = false;
    if (int error = readAnnounced(fd, position, announced, stopByte, store, budget, stopped);
        error != 0) {
      return error;
    }
    if (stopped) return 0;
  }
  for (;;) {
    if (store.room() == 0 && !store.reserveMore(MinimumRoom)) return ENOMEM;
    os::ReadResult got = os::readSome(fd, store.end(), store.room());
    if (got.error != 0) return got.error;
    if (got.bytes == 0) return 0;
    const char* stop = static_cast<const char*>(std::memchr(store.end(), stopByte, got.bytes));
    if (stop != nullptr) {
      store.commit(static_cast<std::size_t>(stop - store.end()));
      return 0;
    }
    store.commit(got.bytes);
  }
}

}  // namespace vemra32
