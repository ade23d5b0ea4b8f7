/*
 * Runs the option scan on small argument lists and checks the resulting Command. Two tables cover
 * the scans that run to the end and those that stop at help or an unknown option; the last test
 * covers the stop at a file name.
 */
#include "front/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace vemra32 {
namespace {

// The vector lets a test pass a braced list, which a C++20 span does not accept. It may die on
// return, as Command keeps its own copies of the strings.
Command parse(std::vector<std::string_view> arguments) { return parseOptions(arguments); }

TEST(ParseOptions, FlagsFromTheSecondCharacterInEitherCase) {
  struct Case {
    std::vector<std::string_view> arguments;
    Settings expected;
  };
  // Fields left out of an expected value are 0, so each case also checks that no other flag was
  // set. Numbers beyond 32 bits stop at the limits: 99999999999 gives 2147483647. The lowest value
  // is written as a subtraction because 2147483648 does not fit a 32-bit int.
  const Case cases[] = {
      {{}, {}},
      {{"-n"}, {.numericKeys = 1}},
      {{"-N"}, {.numericKeys = 1}},
      {{"-nr"}, {.numericKeys = 1}},
      {{"-p", "-R", "-u", "-V"},
       {.uniqueOnly = 1, .reverseOrder = 1, .virusList = 1, .passwordKeys = 1}},
      {{"+3"}, {.skipFields = 3}},
      {{"+3", "+1"}, {.skipFields = 1}},
      {{"+abc"}, {.skipFields = 0}},
      {{"+-2"}, {.skipFields = -2}},
      {{"+ 7x"}, {.skipFields = 7}},
      {{"+99999999999"}, {.skipFields = 2147483647}},
      {{"+-99999999999"}, {.skipFields = -2147483647 - 1}},
  };
  for (const Case& c : cases) {
    Command command = parse(c.arguments);
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    EXPECT_EQ(command.action, Command::Action::Sort);
    EXPECT_FALSE(command.inputFile);
    EXPECT_EQ(command.settings.skipFields, c.expected.skipFields);
    EXPECT_EQ(command.settings.uniqueOnly, c.expected.uniqueOnly);
    EXPECT_EQ(command.settings.numericKeys, c.expected.numericKeys);
    EXPECT_EQ(command.settings.reverseOrder, c.expected.reverseOrder);
    EXPECT_EQ(command.settings.virusList, c.expected.virusList);
    EXPECT_EQ(command.settings.passwordKeys, c.expected.passwordKeys);
  }
}

TEST(ParseOptions, HelpAndUnknownOptionsStopTheScan) {
  struct Case {
    std::vector<std::string_view> arguments;
    Command::Action action;
    std::string unknown;
  };
  // Pairs such as "-H", "-x" and "-x", "-h" show that the first stopping argument decides the
  // action. "--n" is unknown because its second character is '-', not 'n'.
  const Case cases[] = {
      {{"-h"}, Command::Action::ShowHelp, ""},
      {{"-H", "-x"}, Command::Action::ShowHelp, ""},
      {{"-?"}, Command::Action::ShowHelp, ""},
      {{"-n", "-help"}, Command::Action::ShowHelp, ""},
      {{"-x", "-h"}, Command::Action::UnknownOption, "-x"},
      {{"-"}, Command::Action::UnknownOption, "-"},
      {{"-\xe4"}, Command::Action::UnknownOption, "-\xe4"},
      {{"--n"}, Command::Action::UnknownOption, "--n"},
  };
  for (const Case& c : cases) {
    Command command = parse(c.arguments);
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    EXPECT_EQ(command.action, c.action);
    EXPECT_EQ(command.unknownOption, c.unknown);
  }
}

TEST(ParseOptions, FirstOtherArgumentIsTheFileAndEndsTheScan) {
  // Were the scan to go on past data.txt, "-n" would set numericKeys and "-x" would change the
  // action to UnknownOption.
  Command command = parse({"-r", "data.txt", "-n", "other.txt", "-x"});
  EXPECT_EQ(command.action, Command::Action::Sort);
  // ASSERT ends the test here when there is no file, as the next check dereferences the optional.
  ASSERT_TRUE(command.inputFile);
  EXPECT_EQ(*command.inputFile, "data.txt");
  EXPECT_EQ(command.settings.reverseOrder, 1);
  EXPECT_EQ(command.settings.numericKeys, 0);

  Command empty = parse({""});
  ASSERT_TRUE(empty.inputFile);
  EXPECT_EQ(*empty.inputFile, "");
}

}  // namespace
}  // namespace vemra32
