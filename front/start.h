// The program on the process's own standard streams: what the entry of each
// system (main_posix.cc, main_windows.cc) runs once it has the arguments as
// the program carries them (bytes; UTF-8 on Windows, see platform/os.h).
#ifndef VEMRA32_FRONT_START_H_
#define VEMRA32_FRONT_START_H_

#include <span>
#include <string_view>

namespace vemra32 {

// `arguments` excludes the program name. Returns the exit status.
int startProgram(std::span<const std::string_view> arguments);

}  // namespace vemra32

#endif  // VEMRA32_FRONT_START_H_
