// End to end: input files named in any script, as a user types them. On
// Windows the program takes its arguments in UTF-16 and opens files by their
// wide names, so no character turns into '?' on the way (cmake/wine-run runs
// Wine in a UTF-8 locale, so that the UTF-8 names given here reach the
// program as those characters); elsewhere names are bytes. A message that
// names the file shows it as typed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e_support.h"
#include "tests/temp_dir.h"

namespace vemra32::e2e {
namespace {

// Characters, counted as UTF-16 does for the names below (all but the emoji
// are in the Basic Multilingual Plane).
std::size_t characters(const std::string& utf8) {
  std::size_t count = 0;
  for (char byte : utf8) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  return count;
}

std::string longPath() {
  const std::string folder =
      "\u043F\u0430\u043F\u043A\u0430-" + std::string(100, 'p');  // папка-ppp...
  return folder + "/" + folder + "/\u62A5\u544A-" + std::string(60, 'r') + ".txt";  // 报告-rrr...
}

TEST(FileNames, EveryNameOpensAndAMissingOneIsNamedAsTyped) {
  struct Case {
    const char* what;
    std::string file;      // made in a folder of its own; none when empty
    std::string argument;  // the input file as the user types it
    bool opens;
  };
  const std::string pathOver260 = longPath();
  ASSERT_GT(characters(pathOver260), 260u);
  const Case cases[] = {
      {"Cyrillic", "\u043E\u0442\u0447\u0451\u0442.txt", "\u043E\u0442\u0447\u0451\u0442.txt",
       true},
      {"CJK", "\u62A5\u544A.txt", "\u62A5\u544A.txt", true},
      {"emoji, beyond the BMP", "notes-\U0001F600.txt", "notes-\U0001F600.txt", true},
      {"mixed scripts",
       "Gr\u00F6\u00DFe-\u043E\u0442\u0447\u0451\u0442-\u62A5\u544A-\U0001F4C4.txt",
       "Gr\u00F6\u00DFe-\u043E\u0442\u0447\u0451\u0442-\u62A5\u544A-\U0001F4C4.txt", true},
      {"spaces", "my \u043E\u0442\u0447\u0451\u0442 2027.txt",
       "my \u043E\u0442\u0447\u0451\u0442 2027.txt", true},
      {"a path over 260 characters", pathOver260, pathOver260, true},
      // Windows expands wildcards, matching in UTF-16; elsewhere the pattern
      // is a name that does not exist.
      {"'*' matching non-ANSI characters", "\u043E\u0442\u0447\u0451\u0442-1.txt",
       "\u043E\u0442*-1.txt", onWindows()},
      {"'?' matching a CJK character", "\u62A5\u544A-2.txt", "\u62A5?-2.txt", onWindows()},
      {"missing, Cyrillic", "", "\u043D\u0435\u0442-\u0444\u0430\u0439\u043B\u0430.txt", false},
      {"missing, CJK and emoji", "", "\u7F3A\u5C11-\U0001F600.txt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    if (!c.file.empty()) {
      std::filesystem::create_directories(std::filesystem::path(dir.file(c.file)).parent_path());
      dir.write(c.file, "b\r\na\r\n");
    }
    RunOptions options;
    options.arguments = {c.argument};
    options.workingDirectory = dir.path();
    ProcessResult result = runVemra(options);
    if (c.opens) {
      EXPECT_EQ(visible(result.out), visible("a\r\nb\r\n"));
      EXPECT_EQ(visible(result.err), "");
      EXPECT_EQ(result.exitStatus, 0) << describeEnd(result);
    } else {
      EXPECT_EQ(visible(result.out), visible(std::string(HelpScreen) + "ERROR: Can't open file " +
                                             c.argument + "!\r\n"));
      EXPECT_EQ(visible(result.err), visible(c.argument + ": " + systemText("ENOENT") + "\r\n"));
      EXPECT_EQ(result.exitStatus, 1) << describeEnd(result);
    }
  }
}

}  // namespace
}  // namespace vemra32::e2e
