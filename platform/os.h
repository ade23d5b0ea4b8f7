// The calls into the operating system, and nothing else: files and standard
// streams as int descriptors, the growable memory of the text store, threads,
// processors, the console and the system's error texts. One implementation
// per system (os_posix.cc, os_windows.cc), chosen by the build; the rest of
// the program is the same everywhere. Errors are errno values, so that
// errorText() gives the runtime's own wording for them.
//
// Descriptors are binary on every system: no byte of text is translated on
// the way in or out (the program does its own CR, LF and Ctrl-Z handling).
//
// Names (of files, and the arguments they come in) are strings of bytes: on
// POSIX systems the bytes the system gives; on Windows UTF-8, converted from
// and to the UTF-16 of the system's wide calls (platform/wide_text.h), so that
// every name a user can type reaches the file system whole.
#ifndef VEMRA32_PLATFORM_OS_H_
#define VEMRA32_PLATFORM_OS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vemra32::os {

inline constexpr int StandardInput = 0;
inline constexpr int StandardOutput = 1;
inline constexpr int StandardError = 2;

// Called first thing at start-up: puts the standard streams into binary mode.
void prepareStandardStreams();

// True when `fd` is an interactive console or terminal (not a file, a pipe
// or the null device).
bool isConsole(int fd);

// The runtime's text for an errno value.
std::string errorText(int error);

// True where `fd` is a console that takes text as characters rather than as
// bytes: a Windows console, to which writeConsoleText writes names. A POSIX
// terminal takes bytes and is not one.
bool takesCharacters(int fd);
// REQUIRES: takesCharacters(fd). Writes `text`, UTF-8, as characters (the
// console shows them whatever its code page). Returns 0 or the errno.
int writeConsoleText(int fd, std::string_view text);
// The bytes that show `name` everywhere but on such a console: the name's own
// bytes on POSIX systems, well-formed UTF-8 on Windows.
std::string nameForOutput(std::string_view name);

// --- Files -----------------------------------------------------------------

// Opens `name` for reading; a directory counts as a file that cannot be
// opened (EISDIR). Returns 0 and sets `fd`, or returns the errno. On Windows
// the file is opened by its UTF-16 name, and a path of any length is taken.
int openForReading(const std::string& name, int& fd);
void closeFile(int fd);

// The outcome of a read: `bytes` delivered (0 at the end of the input), or
// the errno of a failed read.
struct ReadResult {
  std::size_t bytes = 0;
  int error = 0;
};

// One read of at most `size` bytes from the current position.
ReadResult readSome(int fd, char* into, std::size_t size);
// One read of at most `size` bytes at `offset`; the current position is left
// unspecified. Safe to call from several threads at once on one descriptor.
ReadResult readAt(int fd, char* into, std::size_t size, std::uint64_t offset);

// Where `fd` stands in a regular file and how big the file is.
struct FileExtent {
  std::uint64_t position = 0;
  std::uint64_t size = 0;
};
// False for anything but a regular file (pipes, consoles, devices).
bool regularFileExtent(int fd, FileExtent& extent);
// Moves the current position of a regular file; returns 0 or the errno.
int seekTo(int fd, std::uint64_t offset);

// True when both descriptors name the same file.
bool sameFile(int a, int b);

// What tells whether a regular file still holds the bytes it held: which
// file it is, its size and when its bytes were last written. A write or a
// truncation changes it; renaming, linking, unlinking or a change of
// permissions do not.
struct FileState {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  std::uint64_t size = 0;
  std::int64_t writtenSeconds = 0;
  std::int64_t writtenNanoseconds = 0;
  friend bool operator==(const FileState&, const FileState&) = default;
};
// False where the state of `fd` cannot be had.
bool fileState(int fd, FileState& state);

// True where the system confirms that nobody has the regular file `fd`
// open for writing at this moment (Linux: a read lease is granted, and given
// back at once); false where someone has, or where the system cannot tell
// (leases are granted to the file's owner only, and not on every file
// system). So a file confirmed now can only be written later through a
// descriptor opened later, and such writes move its FileState.
bool confirmNoWriter(int fd);

// A private view of part of a regular file: reading it reads the file's
// bytes, and what is written to it stays in this process. Others may still
// change or shorten the file while it is viewed, and a byte not yet written
// here then reads as the file's new one.
struct FileView {
  char* data = nullptr;  // the first byte asked for
  std::size_t size = 0;
  void* base = nullptr;  // where the mapping begins, at or before `data`
  std::size_t length = 0;
};
// Views `size` bytes (size > 0) of the regular file `fd` from `offset` on.
// False, with `view` unchanged, where the system cannot.
bool viewFile(int fd, std::uint64_t offset, std::size_t size, FileView& view);
// Ends the view, and the watch on it (endOnLostViewBytes).
void closeView(FileView& view);
// From now on until closeView(view), a read of `view` beyond the end of its
// file (which shrank after it was viewed) writes `report`, which must live as
// long as the process, to standard error and ends the process with `status`;
// whichever threads fault, the report is written once. Any other bus error,
// also one sent by another process, still ends the process by the signal.
// One view is watched at a time. Where a system has no views, it does
// nothing.
void endOnLostViewBytes(const FileView& view, std::string_view report, int status);

// Writes all `size` bytes; returns 0, or the errno of the failed write. A
// reader that has gone away (a closed pipe) ends the process at once and
// without a message: by SIGPIPE where there are signals, with status
// BrokenPipeStatus on Windows.
int writeAll(int fd, const char* data, std::size_t size);
inline constexpr int BrokenPipeStatus = 2;

// Writes `message` in one unbuffered write, then ends the process with
// `status` at once, flushing nothing.
[[noreturn]] void writeAndExit(int fd, std::string_view message, int status);
// Blocks the calling thread until the process ends.
[[noreturn]] void waitForever();

// --- Memory ----------------------------------------------------------------

// A block of read-write memory of its own, outside the heap, that can grow
// without copying its contents where the system allows. `data` is null until
// the first growth; `capacity` is the usable size.
struct MemoryRegion {
  char* data = nullptr;
  std::size_t capacity = 0;
  std::size_t reserved = 0;  // address space held for growth, where the system needs that
};
// Grows `region` to at least `bytes`, keeping its contents (it may move).
// False, with `region` unchanged, when the memory cannot be had.
bool growRegion(MemoryRegion& region, std::size_t bytes);
void releaseRegion(MemoryRegion& region);

std::size_t pageSize();
// The whole pages inside [data, data + size): `size` is 0 where there is none.
struct PageSpan {
  char* data;
  std::size_t size;
};
inline PageSpan wholePagesWithin(void* data, std::size_t size) {
  const std::uintptr_t page = pageSize();
  auto start = reinterpret_cast<std::uintptr_t>(data);
  std::uintptr_t begin = (start + page - 1) & ~(page - 1);
  std::uintptr_t end = (start + size) & ~(page - 1);
  return {reinterpret_cast<char*>(begin), end > begin ? end - begin : 0};
}
// Faults in the page-aligned [data, data + size) for writing, keeping its
// contents; only a request, which may do nothing.
void populateForWriting(void* data, std::size_t size);
// Gives the pages of the page-aligned [data, data + size) back to the system
// now; afterwards they read as zeros. Only a request, which may do nothing.
void discardPages(void* data, std::size_t size);

// --- Processors and threads ------------------------------------------------

// The processors this process may run on (affinity mask, cpusets), at least 1.
std::size_t usableProcessors();

// Makes every thread allocate from the one heap the process starts with, so
// that a new thread reserves no address space for a heap of its own (glibc
// reserves 64 MiB for each thread's arena, which counts against a limit on
// the address space). Called before the first worker starts.
void shareOneHeap();

// A thread of the program's own that joinThread ends with all of its memory
// given back to the system (on POSIX systems its stack is mapped by the
// program: a stack the C library makes may stay cached after the thread
// ends). The record must stay where it is while the thread runs.
using ThreadEntry = void (*)(void* argument);
struct Thread {
  ThreadEntry entry = nullptr;
  void* argument = nullptr;
  MemoryRegion stack;
  std::uintptr_t handle = 0;
};

// Starts `thread` running entry(argument) on a stack of `stackBytes` (plus a
// guard page); false, holding nothing, when the system refuses the thread
// or its stack. Allocates nothing on the heap. Where the system lets it, the
// thread starts on a processor other than the calling thread's, and then
// runs on any the process may use.
bool startThread(Thread& thread, ThreadEntry entry, void* argument, std::size_t stackBytes);

// Waits until `thread` has ended and unmaps its stack.
void joinThread(Thread& thread);

// True where threads still waiting when the process ends must be ended
// first: on Windows the runtime tears down what they wait on before the
// system ends them. On POSIX systems the process ends them all at once,
// which costs nothing, where ending them one by one takes time at every
// run's end.
bool threadsEndBeforeExit();

}  // namespace vemra32::os

#endif  // VEMRA32_PLATFORM_OS_H_
