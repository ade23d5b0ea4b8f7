/*
 * Scans the arguments once from left to right into a Command: '+' gives the field count, '-' sets
 * one flag, and the first other argument names the input file. An early return keeps the settings
 * gathered so far.
 */
#include "front/options.h"

#include "records/key_rules.h"

namespace vemra32 {
namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Sets the flag named by `letter`; false when no flag has that letter.
bool setFlag(char letter, Settings& settings) {
  switch (letter) {
    case 'n':
      settings.numericKeys = 1;
      return true;
    case 'p':
      settings.passwordKeys = 1;
      return true;
    case 'r':
      settings.reverseOrder = 1;
      return true;
    case 'u':
      settings.uniqueOnly = 1;
      return true;
    case 'v':
      settings.virusList = 1;
      return true;
    default:
      return false;
  }
}

}  // namespace

Command parseOptions(std::span<const std::string_view> arguments) {
  Command command;
  for (std::string_view argument : arguments) {
    if (argument.starts_with('+')) {
      command.settings.skipFields = parseNumber(argument.substr(1));
    } else if (argument.starts_with('-')) {
      // Only the character after '-' counts, so "-nr" sets numericKeys alone. A bare "-" gives
      // '\0', which matches no flag and ends as an unknown option.
      char letter = argument.size() > 1 ? lowerAscii(argument[1]) : '\0';
      if (letter == '?' || letter == 'h') {
        command.action = Command::Action::ShowHelp;
        return command;
      }
      if (!setFlag(letter, command.settings)) {
        command.action = Command::Action::UnknownOption;
        command.unknownOption = argument;
        return command;
      }
    } else {
      // An empty argument also lands here: inputFile then holds an empty name, which is not the
      // same as holding none.
      command.inputFile = std::string(argument);
      return command;
    }
  }
  return command;
}

}  // namespace vemra32
