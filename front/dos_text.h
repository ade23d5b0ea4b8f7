// DOS text decoding of the text store: carriage returns and the cutting of
// lines into records. (Ctrl-Z, which ends the input, is handled while
// reading.)
#ifndef VEMRA32_FRONT_DOS_TEXT_H_
#define VEMRA32_FRONT_DOS_TEXT_H_

#include <cstddef>
#include <string_view>
#include <vector>

#include "records/line_ref.h"

namespace vemra32 {

inline constexpr char CtrlZ = 0x1a;

// Drops every carriage return of `data[0, size)` in place, keeping the byte
// after each one unchanged (so CR CR leaves one CR). A CR at the very end is
// dropped. Returns the new size.
std::size_t dropCarriageReturns(char* data, std::size_t size);

// Cuts decoded text into records the way a reader with a 4095-byte line
// buffer sees it: a record ends after its line feed or after 4095 stored
// bytes, whichever comes first, or at the end of the text; the line feed is
// not part of the record. Appends the records in input order to `lines`.
void splitLines(std::string_view text, LineList& lines);

}  // namespace vemra32

#endif  // VEMRA32_FRONT_DOS_TEXT_H_
