// The entry on Windows: wmain (the program is linked with -municode), whose
// arguments come as UTF-16, so that every name a user can type arrives whole,
// whatever the system's ANSI code page; the program carries them as UTF-8.
#include <string>
#include <string_view>
#include <vector>

#include "front/start.h"
#include "platform/wide_text.h"

// The start-up code expands wildcards in the arguments when this is set, as
// the DOS start-up did: `vemra32 *.log` names the first match. It matches in
// UTF-16, so patterns and the names they match may hold any character.
extern "C" {
int _dowildcard = -1;  // NOLINT(readability-identifier-naming): the runtime's name
}

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    const std::wstring_view word(argv[i]);
    words.push_back(vemra32::utf8FromUtf16(std::u16string(word.begin(), word.end())));
  }
  const std::vector<std::string_view> arguments(words.begin(), words.end());
  return vemra32::startProgram(arguments);
}
