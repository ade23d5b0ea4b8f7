// The operating-system layer on Windows (built with mingw-w64): the C
// runtime's descriptors, in binary mode, name the files; reads and writes go
// straight to ReadFile and WriteFile on their handles, so that every failure
// gets the errno of what happened (the runtime turns several into EINVAL).
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <windows.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/tuning.h"
#include "platform/os.h"
#include "platform/wide_text.h"

// The runtime's memchr looks at one byte at a time (Wine's msvcrt does), and
// finding the line ends is a good part of reading the input. This one looks
// at eight bytes at a time; the program's own definition takes the place of
// the runtime's.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): the runtime's are reserved
extern "C" __attribute__((optimize("no-tree-loop-distribute-patterns"))) void* memchr(
    const void* data, int value, std::size_t size) {
  constexpr std::uint64_t Ones = 0x0101010101010101;
  constexpr std::uint64_t Highs = 0x8080808080808080;
  const auto* at = static_cast<const unsigned char*>(data);
  const auto wanted = static_cast<unsigned char>(value);
  const std::uint64_t pattern = Ones * wanted;
  for (; size >= 8; at += 8, size -= 8) {
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    word ^= pattern;  // a zero byte where `wanted` is
    // The lowest flagged byte is the first zero byte (higher flags may be
    // false, the lowest one never is).
    if (std::uint64_t zeros = (word - Ones) & ~word & Highs; zeros != 0) {
      return const_cast<unsigned char*>(at + (std::countr_zero(zeros) >> 3));
    }
  }
  for (; size > 0; ++at, --size) {
    if (*at == wanted) return const_cast<unsigned char*>(at);
  }
  return nullptr;
}

namespace vemra32::os {
namespace {

HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

// The errno for a failed read or write.
int errnoFor(DWORD error) {
  switch (error) {
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_ACCESS_DENIED:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    default:
      return EIO;
  }
}

// A reader that has gone away: Windows says "no data" (the pipe is being
// closed), Wine "pipe not connected" or "broken pipe".
bool readerIsGone(DWORD error) {
  return error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED || error == ERROR_BROKEN_PIPE;
}

bool isDirectory(HANDLE handle) {
  FILE_BASIC_INFO info{};
  return ::GetFileInformationByHandleEx(handle, FileBasicInfo, &info, sizeof info) != 0 &&
         (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The errno for a failed read: a directory as input counts as on POSIX
// systems, where read() says EISDIR.
int readErrnoFor(HANDLE handle, DWORD error) {
  if (error == ERROR_INVALID_FUNCTION && isDirectory(handle)) return EISDIR;
  return errnoFor(error);
}

const SYSTEM_INFO& systemInfo() {
  static const SYSTEM_INFO info = [] {
    SYSTEM_INFO result;
    ::GetSystemInfo(&result);
    return result;
  }();
  return info;
}

// Rounds `bytes` up to a multiple of `unit` (a power of two); 0 on overflow.
std::size_t roundUp(std::size_t bytes, std::size_t unit) {
  if (bytes > SIZE_MAX - unit) return 0;
  return (bytes + unit - 1) & ~(unit - 1);
}

// Address space to reserve for a region of `bytes`: room to grow
// ReservationFactor times.
std::size_t reservationFor(std::size_t bytes) {
  return bytes <= SIZE_MAX / ReservationFactor ? bytes * ReservationFactor : bytes;
}

// `text`, UTF-8, as the wide calls take it.
std::wstring wideOf(std::string_view text) {
  const std::u16string utf16 = utf16FromUtf8(text);
  return {utf16.begin(), utf16.end()};
}

bool hasPrefix(const std::wstring& path, std::wstring_view prefix) {
  return path.compare(0, prefix.size(), prefix) == 0;
}

// `name` as the wide calls take it. A path that reaches MAX_PATH once it is
// made absolute gets the \\?\ prefix, which lifts that limit also where long
// paths are not enabled for the whole system (the manifest asks for them,
// but a system setting decides). Shorter names stay as given, so that device
// names such as NUL keep their meaning.
std::wstring widePathOf(const std::string& name) {
  std::wstring wide = wideOf(name);
  constexpr std::wstring_view Verbatim = L"\\\\?\\";
  constexpr std::wstring_view Device = L"\\\\.\\";
  if (hasPrefix(wide, Verbatim) || hasPrefix(wide, Device)) return wide;
  DWORD needed = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);  // with the NUL
  if (needed <= MAX_PATH) return wide;
  std::wstring full(needed, L'\0');
  DWORD length = ::GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return wide;
  full.resize(length);
  if (hasPrefix(full, Verbatim) || hasPrefix(full, Device)) return full;
  if (hasPrefix(full, L"\\\\")) return std::wstring(Verbatim) + L"UNC" + full.substr(1);
  return std::wstring(Verbatim) + full;
}

unsigned __stdcall runThread(void* raw) {
  const Thread& thread = *static_cast<const Thread*>(raw);
  thread.entry(thread.argument);
  return 0;
}

}  // namespace

void prepareStandardStreams() {
  for (int fd : {StandardInput, StandardOutput, StandardError}) ::_setmode(fd, _O_BINARY);
}

bool isConsole(int fd) {
  DWORD mode = 0;
  HANDLE handle = handleOf(fd);
  return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

std::string errorText(int error) { return std::strerror(error); }

bool takesCharacters(int fd) { return isConsole(fd); }

int writeConsoleText(int fd, std::string_view text) {
  HANDLE handle = handleOf(fd);
  const std::wstring wide = wideOf(text);
  for (std::size_t done = 0; done < wide.size();) {
    DWORD written = 0;
    if (::WriteConsoleW(handle, wide.data() + done, static_cast<DWORD>(wide.size() - done),
                        &written, nullptr) == 0) {
      return errnoFor(::GetLastError());
    }
    if (written == 0) return EIO;
    done += written;
  }
  return 0;
}

std::string nameForOutput(std::string_view name) { return wellFormedUtf8(name); }

int openForReading(const std::string& name, int& fd) {
  const std::wstring path = widePathOf(name);
  int opened = ::_wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (opened >= 0) {
    fd = opened;
    return 0;
  }
  int error = errno;
  // Windows refuses to open a directory as a file ("access denied").
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  bool directory = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  return directory ? EISDIR : error;
}

void closeFile(int fd) { ::_close(fd); }

ReadResult readSome(int fd, char* into, std::size_t size) {
  HANDLE handle = handleOf(fd);
  if (handle == INVALID_HANDLE_VALUE) return {0, EBADF};
  DWORD got = 0;
  auto count = static_cast<DWORD>(std::min(size, MaxCallBytes));
  if (::ReadFile(handle, into, count, &got, nullptr) == 0) {
    DWORD error = ::GetLastError();
    // A pipe whose writer has closed it ends the input.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return {0, 0};
    return {0, readErrnoFor(handle, error)};
  }
  return {got, 0};
}

ReadResult readAt(int fd, char* into, std::size_t size, std::uint64_t offset) {
  HANDLE handle = handleOf(fd);
  if (handle == INVALID_HANDLE_VALUE) return {0, EBADF};
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  auto count = static_cast<DWORD>(std::min(size, MaxCallBytes));
  if (::ReadFile(handle, into, count, &got, &at) == 0) {
    DWORD error = ::GetLastError();
    if (error == ERROR_HANDLE_EOF) return {0, 0};
    return {0, readErrnoFor(handle, error)};
  }
  return {got, 0};
}

bool regularFileExtent(int fd, FileExtent& extent) {
  HANDLE handle = handleOf(fd);
  LARGE_INTEGER size;
  if (handle == INVALID_HANDLE_VALUE || ::GetFileType(handle) != FILE_TYPE_DISK ||
      ::GetFileSizeEx(handle, &size) == 0) {
    return false;
  }
  long long position = ::_lseeki64(fd, 0, SEEK_CUR);
  if (position < 0 || size.QuadPart < 0) return false;
  extent = {static_cast<std::uint64_t>(position), static_cast<std::uint64_t>(size.QuadPart)};
  return true;
}

bool sameFile(int a, int b) {
  BY_HANDLE_FILE_INFORMATION first{};
  BY_HANDLE_FILE_INFORMATION second{};
  return ::GetFileInformationByHandle(handleOf(a), &first) != 0 &&
         ::GetFileInformationByHandle(handleOf(b), &second) != 0 &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

bool fileState(int fd, FileState& state) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileInformationByHandle(handleOf(fd), &info) == 0) return false;
  const std::uint64_t written =
      std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32 | info.ftLastWriteTime.dwLowDateTime;
  // FILETIME counts 100 ns steps.
  state = {info.dwVolumeSerialNumber, std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow,
           std::uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow,
           static_cast<std::int64_t>(written / 10000000),
           static_cast<std::int64_t>(written % 10000000 * 100)};
  return true;
}

// Files are read, not viewed, here: nothing needs the confirmation.
bool confirmNoWriter(int /*fd*/) { return false; }

// Files are read, not viewed, here.
bool viewFile(int /*fd*/, std::uint64_t /*offset*/, std::size_t /*size*/, FileView& /*view*/) {
  return false;
}
void closeView(FileView& view) { view = {}; }
void endOnLostViewBytes(const FileView& /*view*/, std::string_view /*report*/, int /*status*/) {}

int seekTo(int fd, std::uint64_t offset) {
  return ::_lseeki64(fd, static_cast<long long>(offset), SEEK_SET) < 0 ? errno : 0;
}

int writeAll(int fd, const char* data, std::size_t size) {
  HANDLE handle = handleOf(fd);
  if (handle == INVALID_HANDLE_VALUE) return EBADF;
  while (size > 0) {
    DWORD written = 0;
    auto count = static_cast<DWORD>(std::min(size, MaxCallBytes));
    if (::WriteFile(handle, data, count, &written, nullptr) == 0) {
      DWORD error = ::GetLastError();
      if (readerIsGone(error)) ::_exit(BrokenPipeStatus);
      return errnoFor(error);
    }
    if (written == 0) return EIO;
    data += written;
    size -= written;
  }
  return 0;
}

void writeAndExit(int fd, std::string_view message, int status) {
  ::_write(fd, message.data(), static_cast<unsigned>(message.size()));
  ::_exit(status);
}

void waitForever() {
  for (;;) ::Sleep(INFINITE);
}

// Address space is reserved beyond what is committed, so that most growths
// commit more pages in place instead of copying the contents.
bool growRegion(MemoryRegion& region, std::size_t bytes) {
  if (bytes <= region.capacity) return true;
  std::size_t wanted = roundUp(bytes, pageSize());
  if (wanted == 0) return false;
  if (region.data != nullptr && wanted <= region.reserved) {
    if (::VirtualAlloc(region.data + region.capacity, wanted - region.capacity, MEM_COMMIT,
                       PAGE_READWRITE) == nullptr) {
      return false;
    }
    region.capacity = wanted;
    return true;
  }
  std::size_t granule = systemInfo().dwAllocationGranularity;
  std::size_t reserve = roundUp(reservationFor(wanted), granule);
  void* block =
      reserve == 0 ? nullptr : ::VirtualAlloc(nullptr, reserve, MEM_RESERVE, PAGE_READWRITE);
  if (block == nullptr) {
    reserve = roundUp(wanted, granule);
    block = reserve == 0 ? nullptr : ::VirtualAlloc(nullptr, reserve, MEM_RESERVE, PAGE_READWRITE);
  }
  if (block == nullptr) return false;
  if (::VirtualAlloc(block, wanted, MEM_COMMIT, PAGE_READWRITE) == nullptr) {
    ::VirtualFree(block, 0, MEM_RELEASE);
    return false;
  }
  if (region.data != nullptr) std::memcpy(block, region.data, region.capacity);
  releaseRegion(region);
  region = {static_cast<char*>(block), wanted, reserve};
  return true;
}

void releaseRegion(MemoryRegion& region) {
  if (region.data != nullptr) ::VirtualFree(region.data, 0, MEM_RELEASE);
  region = {};
}

std::size_t pageSize() { return systemInfo().dwPageSize; }

// Committed pages are faulted in as they are first written.
void populateForWriting(void* /*data*/, std::size_t /*size*/) {}

// Blocks of the heap keep their pages until they are freed: decommitting
// pages under the heap's feet is not allowed.
void discardPages(void* /*data*/, std::size_t /*size*/) {}

std::size_t usableProcessors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) != 0 && process != 0) {
    return static_cast<std::size_t>(std::popcount(static_cast<std::uintptr_t>(process)));
  }
  return std::max<std::size_t>(systemInfo().dwNumberOfProcessors, 1);
}

// The process heap serves every thread already.
void shareOneHeap() {}

// The system makes the stack and frees it when the thread ends.
bool startThread(Thread& thread, ThreadEntry entry, void* argument, std::size_t stackBytes) {
  thread = {entry, argument, {}, 0};
  thread.handle = ::_beginthreadex(nullptr, static_cast<unsigned>(stackBytes), &runThread, &thread,
                                   STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  return thread.handle != 0;
}

void joinThread(Thread& thread) {
  auto* handle = reinterpret_cast<HANDLE>(thread.handle);
  ::WaitForSingleObject(handle, INFINITE);
  ::CloseHandle(handle);
  thread.handle = 0;
}

bool threadsEndBeforeExit() { return true; }

}  // namespace vemra32::os
