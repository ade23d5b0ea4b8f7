// The option scan: turns the arguments after the program name into Settings
// and tells what the run is to do.
#ifndef VEMRA32_FRONT_OPTIONS_H_
#define VEMRA32_FRONT_OPTIONS_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/settings.h"

namespace vemra32 {

struct Command {
  enum class Action { Sort, ShowHelp, UnknownOption };
  Action action = Action::Sort;
  Settings settings;
  std::optional<std::string> inputFile;  // standard input when empty
  std::string unknownOption;             // the whole argument, for UnknownOption
};

// `arguments` excludes the program name. The scan stops at help, at an unknown
// option and at the first argument that is not an option (the input file);
// everything after that is ignored.
Command parseOptions(std::span<const std::string_view> arguments);

}  // namespace vemra32

#endif  // VEMRA32_FRONT_OPTIONS_H_
