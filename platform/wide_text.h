// Conversions between UTF-16, in which Windows gives and takes names (its
// "wide" calls), and the UTF-8 in which the rest of the program carries them
// as bytes. Pure functions on values the caller owns; portable, though only
// the Windows build calls them.
//
// A Windows name may hold a lone surrogate: the file system does not check
// that its UTF-16 is well formed. utf8FromUtf16 writes one as the three
// bytes that UTF-8 would give its code point (the form known as WTF-8), so
// that utf16FromUtf8 gives back the very name and the file opens.
#ifndef VEMRA32_PLATFORM_WIDE_TEXT_H_
#define VEMRA32_PLATFORM_WIDE_TEXT_H_

#include <string>
#include <string_view>

namespace vemra32 {

std::string utf8FromUtf16(std::u16string_view text);

// Every byte that starts no UTF-8 sequence, or a broken one, becomes U+FFFD.
std::u16string utf16FromUtf8(std::string_view text);

// `text` as well-formed UTF-8, for output: every lone surrogate kept by
// utf8FromUtf16, and every broken sequence, becomes U+FFFD.
std::string wellFormedUtf8(std::string_view text);

}  // namespace vemra32

#endif  // VEMRA32_PLATFORM_WIDE_TEXT_H_
