// Checks the manual page docs/vemra32.1 against the program: every option
// that the help screen of the built binary lists must appear in the page's
// SYNOPSIS and as an entry of its OPTIONS section.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e_support.h"

namespace vemra32::e2e {
namespace {

// The options of the help screen's "where:" list: the leading words of its
// indented lines that start with '+' or '-' ("      -h -?   Show ..." gives
// "-h" and "-?").
std::vector<std::string> helpOptions(const std::string& help) {
  std::vector<std::string> options;
  std::istringstream lines(help);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.starts_with("      ") || line.find_first_not_of(' ') == std::string::npos) continue;
    std::istringstream words(line);
    std::string word;
    while (words >> word && (word[0] == '+' || word[0] == '-')) options.push_back(word);
  }
  return options;
}

// Removes the roff escapes the page uses inside words.
std::string plainText(const std::string& roff) {
  std::string text;
  for (std::size_t at = 0; at < roff.size(); ++at) {
    if (roff[at] != '\\' || at + 1 == roff.size()) {
      text += roff[at];
      continue;
    }
    char escape = roff[++at];
    if (escape == '-') text += '-';
    if (escape == 'e') text += '\\';
    if (escape == 'f') ++at;  // \fB, \fI, \fR, \fP: font changes
    // \& and \c stand for nothing here; other escapes are not option text.
  }
  return text;
}

// Splits macro arguments, keeping "quoted words" together.
std::vector<std::string> macroArguments(const std::string& text) {
  std::vector<std::string> arguments;
  std::string current;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ' ' && !quoted) {
      if (!current.empty()) arguments.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) arguments.push_back(current);
  return arguments;
}

// The words a reader sees on one source line: font macros such as .BR join
// their arguments without spaces; .B and .I and plain text keep the spaces.
std::string renderLine(const std::string& line) {
  if (!line.starts_with('.')) return plainText(line);
  std::size_t space = line.find(' ');
  std::string macro = line.substr(1, space == std::string::npos ? std::string::npos : space - 1);
  std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
  static const std::set<std::string> alternating = {"BR", "RB", "BI", "IB", "IR", "RI"};
  if (alternating.contains(macro)) {
    std::string joined;
    for (const std::string& argument : macroArguments(rest)) joined += plainText(argument);
    return joined;
  }
  if (macro == "B" || macro == "I") return plainText(rest);
  return "";  // other requests carry no option text
}

struct ManPage {
  std::string synopsis;                  // the rendered SYNOPSIS section
  std::vector<std::string> optionHeads;  // the tag lines of the OPTIONS entries
};

ManPage readManPage(const std::string& path) {
  std::ifstream file(path);
  ManPage page;
  std::string section;
  std::string line;
  bool nextIsHead = false;
  while (std::getline(file, line)) {
    if (line.starts_with(".SH ")) {
      section = line.substr(4);
      continue;
    }
    if (section == "SYNOPSIS") {
      // A line ending in \c continues on the next line without a space.
      page.synopsis += renderLine(line) + (line.ends_with("\\c") ? "" : " ");
    }
    if (section == "OPTIONS") {
      if (nextIsHead) page.optionHeads.push_back(renderLine(line));
      nextIsHead = line == ".TP";
    }
  }
  return page;
}

// The words of `text` split at blanks, brackets, bars and commas.
std::set<std::string> wordsOf(const std::string& text) {
  std::set<std::string> words;
  std::string current;
  for (char c : text + " ") {
    if (c == ' ' || c == '[' || c == ']' || c == '|' || c == ',') {
      if (!current.empty()) words.insert(current);
      current.clear();
    } else {
      current += c;
    }
  }
  return words;
}

TEST(ManPage, DocumentsEveryOptionOfTheHelpScreen) {
  RunOptions askForHelp;
  askForHelp.arguments = {"-h"};
  ProcessResult help = runVemra(askForHelp);
  ASSERT_EQ(describeEnd(help), "exit 0");
  std::vector<std::string> options = helpOptions(help.out);
  // Guards the parsing of the help screen: it lists these at least.
  for (const char* known : {"+x", "-h", "-?", "-n", "-p", "-r", "-u", "-v"}) {
    ASSERT_NE(std::find(options.begin(), options.end(), known), options.end()) << known;
  }

  ManPage page = readManPage(VEMRA32_SOURCE_DIR "/docs/vemra32.1");
  std::set<std::string> synopsis = wordsOf(page.synopsis);
  std::set<std::string> heads;
  for (const std::string& head : page.optionHeads) heads.merge(wordsOf(head));

  for (const std::string& option : options) {
    EXPECT_TRUE(synopsis.contains(option)) << option << " is missing from the SYNOPSIS";
    EXPECT_TRUE(heads.contains(option)) << option << " has no entry under OPTIONS";
  }
}

}  // namespace
}  // namespace vemra32::e2e
