// LineRef names one record's line inside the decoded text store: the offset of
// its first byte and its length. It holds no pointer, so it stays valid when the
// store moves; the bytes it names live as long as the store.
#ifndef VEMRA32_COMMON_LINE_REF_H_
#define VEMRA32_COMMON_LINE_REF_H_

#include <cstdint>
#include <string_view>

namespace vemra32 {

class LineRef {
 public:
  static constexpr int LengthBits = 12;  // a line holds at most 4095 bytes
  static constexpr std::uint64_t MaxOffset = (std::uint64_t{1} << (64 - LengthBits)) - 1;

  LineRef() = default;
  // Preconditions: offset <= MaxOffset, length < 4096.
  LineRef(std::uint64_t offset, std::uint32_t length) : bits_(offset << LengthBits | length) {}

  std::uint64_t offset() const { return bits_ >> LengthBits; }
  std::uint32_t length() const { return static_cast<std::uint32_t>(bits_ & LengthMask); }
  // The line's bytes in `text`, the decoded text it was made for; the view
  // points into `text` and lives as long as its bytes do.
  std::string_view in(std::string_view text) const { return text.substr(offset(), length()); }

  friend bool operator==(LineRef, LineRef) = default;

 private:
  static constexpr std::uint64_t LengthMask = (std::uint64_t{1} << LengthBits) - 1;
  std::uint64_t bits_ = 0;
};

}  // namespace vemra32

#endif  // VEMRA32_COMMON_LINE_REF_H_
