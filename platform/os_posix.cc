// The operating-system layer on Linux and other POSIX systems.
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "common/tuning.h"
#include "platform/os.h"

namespace vemra32::os {
namespace {

// A new thread may be put on the processor of the thread that starts it,
// and wait there until the system's next balancing moves it: on few
// processors the first worker may then miss the first steps of a run, and
// the input is read on one thread. A thread is therefore started on the
// other processors the process may use, and takes all of them back once it
// runs (figures in docs/performance.md).
#if defined(__linux__)
// Narrows `attributes` to the processors the calling thread may use but the
// one it runs on; false where that leaves none or is not known.
bool startElsewhere(pthread_attr_t& attributes) {
  cpu_set_t others;
  const int here = ::sched_getcpu();
  if (here < 0 || ::sched_getaffinity(0, sizeof others, &others) != 0) return false;
  if (!CPU_ISSET(here, &others) || CPU_COUNT(&others) < 2) return false;
  CPU_CLR(here, &others);
  return pthread_attr_setaffinity_np(&attributes, sizeof others, &others) == 0;
}

// Gives the calling thread the processors of the process, which are those of
// its first thread: the program narrows no thread but while it starts.
void takeAllProcessors() {
  cpu_set_t all;
  if (::sched_getaffinity(::getpid(), sizeof all, &all) == 0) {
    ::sched_setaffinity(0, sizeof all, &all);
  }
}
#else
bool startElsewhere(pthread_attr_t&) { return false; }
void takeAllProcessors() {}
#endif

void* runThread(void* raw) {
  const Thread& thread = *static_cast<const Thread*>(raw);
  takeAllProcessors();
  thread.entry(thread.argument);
  return nullptr;
}

// Creates the thread of `thread` on its stack, above a guard of `guard`
// bytes; `elsewhere`: on the processors other than the calling thread's.
bool createThread(Thread& thread, std::size_t guard, bool elsewhere) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_attr_setstack(&attributes, thread.stack.data + guard, thread.stack.capacity - guard);
  pthread_t handle;
  bool started = (!elsewhere || startElsewhere(attributes)) &&
                 pthread_create(&handle, &attributes, &runThread, &thread) == 0;
  pthread_attr_destroy(&attributes);
  if (started) std::memcpy(&thread.handle, &handle, sizeof handle);
  return started;
}

}  // namespace

void prepareStandardStreams() {}

bool isConsole(int fd) { return ::isatty(fd) != 0; }

std::string errorText(int error) { return std::strerror(error); }

// A terminal takes the name's bytes like any other output.
bool takesCharacters(int /*fd*/) { return false; }
int writeConsoleText(int fd, std::string_view text) {
  return writeAll(fd, text.data(), text.size());
}
std::string nameForOutput(std::string_view name) { return std::string(name); }

int openForReading(const std::string& name, int& fd) {
  int opened = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (opened < 0) return errno;
  struct stat info {};
  if (::fstat(opened, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(opened);
    return EISDIR;
  }
  fd = opened;
  return 0;
}

void closeFile(int fd) { ::close(fd); }

ReadResult readSome(int fd, char* into, std::size_t size) {
  for (;;) {
    ssize_t got = ::read(fd, into, std::min(size, MaxCallBytes));
    if (got >= 0) return {static_cast<std::size_t>(got), 0};
    if (errno != EINTR) return {0, errno};
  }
}

ReadResult readAt(int fd, char* into, std::size_t size, std::uint64_t offset) {
  for (;;) {
    ssize_t got = ::pread(fd, into, std::min(size, MaxCallBytes), static_cast<off_t>(offset));
    if (got >= 0) return {static_cast<std::size_t>(got), 0};
    if (errno != EINTR) return {0, errno};
  }
}

bool regularFileExtent(int fd, FileExtent& extent) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  off_t position = ::lseek(fd, 0, SEEK_CUR);
  if (position < 0) return false;
  extent = {static_cast<std::uint64_t>(position), static_cast<std::uint64_t>(info.st_size)};
  return true;
}

bool sameFile(int a, int b) {
  struct stat first {};
  struct stat second {};
  return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

bool fileState(int fd, FileState& state) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return false;
  state = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
           static_cast<std::uint64_t>(info.st_size), static_cast<std::int64_t>(info.st_mtim.tv_sec),
           static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
  return true;
}

bool confirmNoWriter(int fd) {
#if defined(F_SETLEASE)
  // A writer that opens the file while the lease is held breaks it with
  // SIGIO, whose default would end the process: it is ignored meanwhile.
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  if (::sigaction(SIGIO, &ignore, &previous) != 0) return false;
  const bool granted = ::fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
  if (granted) ::fcntl(fd, F_SETLEASE, F_UNLCK);
  ::sigaction(SIGIO, &previous, nullptr);
  return granted;
#else
  static_cast<void>(fd);
  return false;
#endif
}

bool viewFile(int fd, std::uint64_t offset, std::size_t size, FileView& view) {
  const std::uint64_t start = offset & ~std::uint64_t{pageSize() - 1};
  const std::size_t length = size + static_cast<std::size_t>(offset - start);
  if (length < size) return false;
  void* base =
      ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, static_cast<off_t>(start));
  if (base == MAP_FAILED) return false;
  view = {static_cast<char*>(base) + (offset - start), size, base, length};
  return true;
}

namespace {

// The watched view, [watchedBegin, watchedEnd); empty when none is.
std::atomic<std::uintptr_t> watchedBegin{0};
std::atomic<std::uintptr_t> watchedEnd{0};
std::string_view lostViewReport;
int lostViewStatus = 0;

// A fault of the system's (not a signal sent by a process) at a byte of the
// watched view: the view's file has lost that byte.
bool lostViewByte(const siginfo_t& info) {
  const auto address = reinterpret_cast<std::uintptr_t>(info.si_addr);
  return info.si_code > 0 && address >= watchedBegin.load() && address < watchedEnd.load();
}

// Several threads may lose bytes at once: the first one reports and ends
// the process, the others wait for that. Any other bus error is handed to
// the signal's default action: a fault happens again once the handler
// returns, a signal that was sent is sent again.
void onBusError(int signal, siginfo_t* info, void* /*context*/) {
  static std::atomic<bool> ending{false};
  static_assert(std::atomic<bool>::is_always_lock_free);
  static_assert(std::atomic<std::uintptr_t>::is_always_lock_free);
  if (!lostViewByte(*info)) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    if (info->si_code <= 0) ::raise(signal);
    return;
  }
  if (ending.exchange(true)) waitForever();
  writeAndExit(StandardError, lostViewReport, lostViewStatus);
}

}  // namespace

void closeView(FileView& view) {
  if (view.base != nullptr && watchedBegin.load() == reinterpret_cast<std::uintptr_t>(view.base)) {
    watchedEnd.store(0);
    watchedBegin.store(0);
  }
  if (view.base != nullptr) ::munmap(view.base, view.length);
  view = {};
}

void endOnLostViewBytes(const FileView& view, std::string_view report, int status) {
  lostViewReport = report;
  lostViewStatus = status;
  const auto begin = reinterpret_cast<std::uintptr_t>(view.base);
  watchedBegin.store(begin);
  watchedEnd.store(begin + view.length);
  struct sigaction action {};
  action.sa_sigaction = onBusError;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGBUS, &action, nullptr);
}

int seekTo(int fd, std::uint64_t offset) {
  return ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0 ? errno : 0;
}

int writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, std::min(size, MaxCallBytes));
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

void writeAndExit(int fd, std::string_view message, int status) {
  [[maybe_unused]] ssize_t ignored = ::write(fd, message.data(), message.size());
  ::_exit(status);
}

void waitForever() {
  for (;;) ::pause();
}

// Private anonymous mappings; growing moves page-table entries (mremap)
// instead of copying the contents.
bool growRegion(MemoryRegion& region, std::size_t bytes) {
  if (bytes <= region.capacity) return true;
  const std::size_t page = pageSize();
  if (bytes > SIZE_MAX - page) return false;
  std::size_t wanted = (bytes + page - 1) / page * page;
  void* block =
      region.data == nullptr
          ? ::mmap(nullptr, wanted, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
          : ::mremap(region.data, region.capacity, wanted, MREMAP_MAYMOVE);
  if (block == MAP_FAILED) return false;
  region = {static_cast<char*>(block), wanted, wanted};
  return true;
}

void releaseRegion(MemoryRegion& region) {
  if (region.data != nullptr) ::munmap(region.data, region.capacity);
  region = {};
}

std::size_t pageSize() {
  static const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return page;
}

void populateForWriting(void* data, std::size_t size) {
#if defined(MADV_POPULATE_WRITE)
  // Kernels before 5.14 refuse it; the pages are then faulted in as written.
  ::madvise(data, size, MADV_POPULATE_WRITE);
#else
  static_cast<void>(data);
  static_cast<void>(size);
#endif
}

void discardPages(void* data, std::size_t size) { ::madvise(data, size, MADV_DONTNEED); }

void shareOneHeap() {
#if defined(__GLIBC__)
  ::mallopt(M_ARENA_MAX, 1);
#endif
}

std::size_t usableProcessors() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  long count = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0
                   ? CPU_COUNT(&allowed)
                   : ::sysconf(_SC_NPROCESSORS_ONLN);
  return static_cast<std::size_t>(std::max(count, 1L));
}

bool startThread(Thread& thread, ThreadEntry entry, void* argument, std::size_t stackBytes) {
  static_assert(sizeof(pthread_t) <= sizeof thread.handle);
  const std::size_t guard = pageSize();
  thread = {entry, argument, {}, 0};
  if (!growRegion(thread.stack, guard + stackBytes)) return false;
  // Where the system refuses the narrowed start, the thread starts anywhere.
  bool started = ::mprotect(thread.stack.data, guard, PROT_NONE) == 0 &&
                 (createThread(thread, guard, true) || createThread(thread, guard, false));
  if (!started) releaseRegion(thread.stack);
  return started;
}

void joinThread(Thread& thread) {
  pthread_t handle;
  std::memcpy(&handle, &thread.handle, sizeof handle);
  pthread_join(handle, nullptr);
  releaseRegion(thread.stack);
}

bool threadsEndBeforeExit() { return false; }

}  // namespace vemra32::os
