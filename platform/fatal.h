// The two ways the program ends when memory runs out.
#ifndef VEMRA32_PLATFORM_FATAL_H_
#define VEMRA32_PLATFORM_FATAL_H_

namespace vemra32 {

// Writes "Virtual memory exceeded in `new'" and CR LF to standard error in one
// write and ends the process with status 255 at once, flushing nothing.
[[noreturn]] void exitMemoryExceeded();

// Makes a failed operator new first end the worker threads, whose memory is
// then tried again, and end the process through exitMemoryExceeded when there
// are none.
void installMemoryExceededHandler();

}  // namespace vemra32

#endif  // VEMRA32_PLATFORM_FATAL_H_
