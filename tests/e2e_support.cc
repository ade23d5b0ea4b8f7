/*
 * Starts the program under test and puts its output, and the texts expected of it, into forms the
 * tests can compare. Both `runVemra` overloads end in `runProcess` with the command from
 * `programCommand`, while `systemText` runs a helper program the same way and remembers its
 * answers. Commands come from the environment and are split once, at first use, so later changes
 * to those variables have no effect. A missing command or a failed helper ends the whole test run
 * with status 2 instead of failing one test.
 */
#include "tests/e2e_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>

namespace vemra32::e2e {
namespace {

// The words of `variable`, separated by ';', or `fallback` when it is unset.
std::vector<std::string> commandFrom(const char* variable, const std::string& fallback) {
  const char* value = std::getenv(variable);
  std::vector<std::string> words;
  // Only an unset variable selects the fallback. One that is set but empty, or holds only ';',
  // yields no words and ends the run below.
  std::stringstream list(value != nullptr ? value : fallback);
  for (std::string word; std::getline(list, word, ';');) {
    if (!word.empty()) words.push_back(word);
  }
  if (words.empty()) {
    std::fprintf(stderr, "no program under test: set %s\n", variable);
    std::exit(2);
  }
  return words;
}

}  // namespace

const std::vector<std::string>& programCommand() {
  static const std::vector<std::string> command = commandFrom("VEMRA32_COMMAND", VEMRA32_BINARY);
  return command;
}

TargetSystem targetSystem() {
  const char* target = std::getenv("VEMRA32_TARGET");
  return target != nullptr && std::string_view(target) == "windows" ? TargetSystem::Windows
                                                                    : TargetSystem::Posix;
}

std::string systemText(const std::string& errnoName) {
  static std::mutex mutex;
  static std::map<std::string, std::string> known;
  // Held while the helper runs too, so threads asking for the same name start it once and the
  // later ones find the stored text.
  std::lock_guard lock(mutex);
  if (auto found = known.find(errnoName); found != known.end()) return found->second;
  static const std::vector<std::string> helper =
      commandFrom("VEMRA32_ERROR_TEXT_COMMAND", VEMRA32_ERROR_TEXT);
  RunOptions options;
  options.arguments = {errnoName};
  ProcessResult result = runProcess(helper, options);
  std::string text = result.out;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  // The exit status is checked as well as the text, so output from a failed helper is never stored
  // as an expected wording.
  if (describeEnd(result) != "exit 0" || text.empty()) {
    std::fprintf(stderr, "no system text for %s: %s, %s\n", errnoName.c_str(),
                 describeEnd(result).c_str(), result.err.c_str());
    std::exit(2);
  }
  known[errnoName] = text;
  return text;
}

std::string asArgument(std::string_view bytes) {
  if (!onWindows()) return std::string(bytes);
  std::string sent;
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      sent += c;
      continue;
    }
    EXPECT_GE(byte, 0xA0) << "no Latin-1 character for byte " << static_cast<int>(byte);
    // Two-byte UTF-8: the top two bits go into the lead byte, the low six into the next. 0xE9
    // becomes 0xC3 0xA9.
    sent += static_cast<char>(0xC0 | (byte >> 6));
    sent += static_cast<char>(0x80 | (byte & 0x3F));
  }
  return sent;
}

std::string shownByWineConsole(std::string_view written) {
  struct Code {
    std::string_view written;
    std::string_view shown;
  };
  constexpr Code Codes[] = {{"\x1B[?25l", ""}, {"\x1B[?25h", ""}, {"\x1B[K\x1B[1C", " "}};
  std::string shown;
  for (std::size_t at = 0; at < written.size();) {
    const Code* found = nullptr;
    for (const Code& code : Codes) {
      // `compare` stops at the end of `written`, so a code cut off there does not match and its
      // bytes are copied as they are. No code begins another, so at most one matches.
      if (written.compare(at, code.written.size(), code.written) == 0) found = &code;
    }
    if (found != nullptr) {
      shown += found->shown;
      at += found->written.size();
    } else {
      shown += written[at++];
    }
  }
  return shown;
}

ProcessResult runVemra(std::vector<std::string> arguments, Input input) {
  RunOptions options;
  options.arguments = std::move(arguments);
  options.input = std::move(input);
  return runProcess(programCommand(), options);
}

std::string addressLimitVariable() {
  const char* variable = std::getenv("VEMRA32_ADDRESS_LIMIT_VARIABLE");
  return variable != nullptr ? variable : "";
}

ProcessResult runVemra(const RunOptions& options) {
  RunOptions emulated = options;
  // Set on a copy, replacing whatever the caller put in this field.
  emulated.addressLimitVariable = addressLimitVariable();
  return runProcess(programCommand(), emulated);
}

std::optional<RawTerminal> openRawTerminal() {
  RawTerminal pair;
  if (::openpty(&pair.master, &pair.terminal, nullptr, nullptr, nullptr) != 0) return std::nullopt;
  ::fcntl(pair.master, F_SETFD, FD_CLOEXEC);
  ::fcntl(pair.terminal, F_SETFD, FD_CLOEXEC);
  // Filled from the terminal's current settings because `cfmakeraw` alters only some of the flags.
  // Raw mode also turns off output processing, so a line feed reaches the master without an added
  // CR.
  struct termios raw {};
  if (::tcgetattr(pair.terminal, &raw) != 0) {
    // `close` may overwrite errno, and the caller reports the reason from it.
    int error = errno;
    ::close(pair.master);
    ::close(pair.terminal);
    errno = error;
    return std::nullopt;
  }
  ::cfmakeraw(&raw);
  ::tcsetattr(pair.terminal, TCSANOW, &raw);
  return pair;
}

std::string dosLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text.append(line).append("\r\n");
  return text;
}

std::string visible(std::string_view bytes) {
  constexpr std::size_t Shown = 200;
  std::string text;
  auto show = [&text](std::string_view part) {
    // Read as unsigned: a negative char would be widened and print as \xFFFFFFE9 instead of \xE9.
    for (unsigned char byte : part) {
      // The backslash is escaped too, as \x5C, so a literal "\x41" in the output cannot be taken
      // for an escaped byte.
      if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
        text += static_cast<char>(byte);
      } else {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
        text += escaped;
      }
    }
  };
  // Up to 400 bytes are shown whole. Of 1000 bytes, the first and last 200 appear around "[... 600
  // bytes ...]"; the count is of raw bytes, before escaping.
  if (bytes.size() <= 2 * Shown) {
    show(bytes);
  } else {
    show(bytes.substr(0, Shown));
    text += "[... " + std::to_string(bytes.size() - 2 * Shown) + " bytes ...]";
    show(bytes.substr(bytes.size() - Shown));
  }
  return text;
}

}  // namespace vemra32::e2e
