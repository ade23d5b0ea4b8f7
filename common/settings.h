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

// Every flag is 0 or 1; the option scan only ever sets a flag to 1.
struct Settings {
  // '+N' (the last one counts; a negative N skips nothing): the key begins
  // after N blank-separated fields of the line, or of the password field on.
  std::int32_t skipFields = 0;
  // '-u': of every run of lines whose keys compare equal, only the first in
  // input order is written.
  std::int32_t uniqueOnly = 0;
  // '-n': keys compare as the 32-bit numbers at their start (parseNumber);
  // wins over passwordKeys for the comparison, not for the key's place.
  std::int32_t numericKeys = 0;
  // '-r': descending order; lines with equal keys stay in input order.
  std::int32_t reverseOrder = 0;
  // '-v': lines that hold ":\" are dropped, the others written indented by
  // two spaces.
  std::int32_t virusList = 0;
  // '-p': the key begins after the line's first colon, and a new line compares
  // with a placed one on the length of its own password field only.
  std::int32_t passwordKeys = 0;
};

}  // namespace vemra32

#endif  // VEMRA32_COMMON_SETTINGS_H_
