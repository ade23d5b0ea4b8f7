// The option values of one run and the constants every part of the program
// shares. `Settings` is written once by the option scan and only read after
// that.
#ifndef VEMRA32_COMMON_SETTINGS_H_
#define VEMRA32_COMMON_SETTINGS_H_

#include <cstdint>
#include <string_view>

namespace vemra32 {

inline constexpr std::string_view ProgramName = "vemra32";
inline constexpr std::string_view BuildDate = "Sep 26 1998";

// Size of the line buffer of the classic reader: a line is delivered in pieces
// of at most MaxLineBytes - 1 stored bytes.
inline constexpr int MaxLineBytes = 4096;
inline constexpr int MaxPieceBytes = MaxLineBytes - 1;

// The stack the help screen quotes as the limit on the input size.
inline constexpr unsigned StackReserve = 524288;

struct Settings {
  std::int32_t skipFields = 0;
  std::int32_t uniqueOnly = 0;
  std::int32_t numericKeys = 0;
  std::int32_t reverseOrder = 0;
  std::int32_t virusList = 0;
  std::int32_t passwordKeys = 0;
};

}  // namespace vemra32

#endif  // VEMRA32_COMMON_SETTINGS_H_
