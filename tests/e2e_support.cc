#include "tests/e2e_support.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace vemra32::e2e {

ProcessResult runVemra(std::vector<std::string> arguments, Input input) {
  RunOptions options;
  options.arguments = std::move(arguments);
  options.input = std::move(input);
  return runProcess(ProgramPath, options);
}

ProcessResult runVemra(const RunOptions& options) { return runProcess(ProgramPath, options); }

std::optional<RawTerminal> openRawTerminal() {
  RawTerminal pair;
  if (::openpty(&pair.master, &pair.terminal, nullptr, nullptr, nullptr) != 0) return std::nullopt;
  ::fcntl(pair.master, F_SETFD, FD_CLOEXEC);
  ::fcntl(pair.terminal, F_SETFD, FD_CLOEXEC);
  struct termios raw {};
  if (::tcgetattr(pair.terminal, &raw) != 0) {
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
    for (unsigned char byte : part) {
      if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
        text += static_cast<char>(byte);
      } else {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
        text += escaped;
      }
    }
  };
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
