// End to end: the command line, the help screen, the messages for unknown
// options and for input files that cannot be opened, and which arguments
// count.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tests/e2e_support.h"
#include "tests/temp_dir.h"

namespace vemra32::e2e {
namespace {

const std::string Help(HelpScreen);

struct CommandCase {
  std::vector<std::string> arguments;
  std::string out;
  int status;
};

void expectRun(const CommandCase& c, const ProcessResult& result) {
  EXPECT_EQ(visible(result.out), visible(c.out));
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(result.exited()) << describeEnd(result);
  EXPECT_EQ(result.exitStatus, c.status);
}

TEST(CommandLine, HelpRequestsWriteTheHelpScreenAndReadNoInput) {
  const CommandCase cases[] = {
      {{"-h"}, Help, 0},
      {{"-H"}, Help, 0},
      {{"-?"}, Help, 0},
      {{"-hx"}, Help, 0},  // only the second character counts
      {{"-n", "+2", "-r", "-h"}, Help, 0},
      {{"-?", "-x"}, Help, 0},  // the scan stops at the help request
      {{"-h", "no-such-file"}, Help, 0},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    // Input that would show up in the output if it were read.
    expectRun(c, runVemra(c.arguments, Input::bytes("input line\n")));
  }
}

TEST(CommandLine, UnknownOptionsFollowTheHelpScreenWithTheirMessage) {
  const CommandCase cases[] = {
      {{"-x"}, Help + "Unknown option: -x!\r\n", 1},
      {{"-X"}, Help + "Unknown option: -X!\r\n", 1},
      {{"-"}, Help + "Unknown option: -!\r\n", 1},
      {{"--n"}, Help + "Unknown option: --n!\r\n", 1},
      // lower-casing stops at 'Z'
      {{asArgument("-\xC8")}, Help + "Unknown option: " + asArgument("-\xC8") + "!\r\n", 1},
      {{asArgument("-\xE9xtra")}, Help + "Unknown option: " + asArgument("-\xE9xtra") + "!\r\n", 1},
      {{"-1"}, Help + "Unknown option: -1!\r\n", 1},
      {{"-n", "+3", "-q", "-h"}, Help + "Unknown option: -q!\r\n", 1},
      {{"- n"}, Help + "Unknown option: - n!\r\n", 1},
      {{"-%s%n"}, Help + "Unknown option: -%s%n!\r\n", 1},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(visible(c.arguments.back()));
    expectRun(c, runVemra(c.arguments, Input::bytes("input line\n")));
  }
}

TEST(CommandLine, OptionsOnlySortStandardInput) {
  const std::string input = "b 2\r\na 3\r\nc 1\r\n";
  const CommandCase cases[] = {
      {{}, "a 3\r\nb 2\r\nc 1\r\n", 0},           {{"-r"}, "c 1\r\nb 2\r\na 3\r\n", 0},
      {{"+1"}, "c 1\r\nb 2\r\na 3\r\n", 0},       {{"+1", "-R"}, "a 3\r\nb 2\r\nc 1\r\n", 0},
      {{"+1", "+0"}, "a 3\r\nb 2\r\nc 1\r\n", 0},  // a later '+' wins
      {{"+abc"}, "a 3\r\nb 2\r\nc 1\r\n", 0},     {{"+-2"}, "a 3\r\nb 2\r\nc 1\r\n", 0},
      {{"-rn"}, "c 1\r\nb 2\r\na 3\r\n", 0},  // '-rn' is '-r'
      {{"-nr"}, "b 2\r\na 3\r\nc 1\r\n", 0},  // '-nr' is '-n': all keys 0
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    expectRun(c, runVemra(c.arguments, Input::bytes(input)));
  }
}

class InputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.write("data.txt", "b\r\na\r\nc\r\n");
    dir_.write("other.txt", "zz\r\n");
    ASSERT_EQ(::mkdir(dir_.file("folder").c_str(), 0755), 0);
  }
  ProcessResult run(std::vector<std::string> arguments, std::string stdinBytes = "stdin\n") {
    RunOptions options;
    options.arguments = std::move(arguments);
    options.input = Input::bytes(std::move(stdinBytes));
    options.workingDirectory = dir_.path();
    return runVemra(options);
  }
  TempDir dir_;
};

TEST_F(InputFileTest, TheFirstFileNameEndsTheScanAndStandardInputIsNotRead) {
  const CommandCase cases[] = {
      {{"data.txt"}, "a\r\nb\r\nc\r\n", 0},
      {{"data.txt", "-r"}, "a\r\nb\r\nc\r\n", 0},
      {{"-r", "data.txt", "-x"}, "c\r\nb\r\na\r\n", 0},
      {{"data.txt", "-h"}, "a\r\nb\r\nc\r\n", 0},
      {{"data.txt", "other.txt"}, "a\r\nb\r\nc\r\n", 0},
      {{"data.txt", "missing.txt"}, "a\r\nb\r\nc\r\n", 0},
      {{"./data.txt", "+1"}, "a\r\nb\r\nc\r\n", 0},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    expectRun(c, run(c.arguments));
  }
}

// Windows programs expand wildcards at start-up, as the DOS start-up did, so
// "d*.txt" names data.txt there; elsewhere the shell expands them, and the
// program takes the pattern as a file name. A pattern that matches nothing
// stays as it is everywhere.
TEST_F(InputFileTest, WildcardsNameTheFirstMatchOnWindowsOnly) {
  for (std::string pattern : {"d*.txt", "dat?.txt"}) {
    SCOPED_TRACE(pattern);
    ProcessResult result = run({"-r", pattern});
    if (onWindows()) {
      expectRun({{}, "c\r\nb\r\na\r\n", 0}, result);
    } else {
      EXPECT_EQ(visible(result.out), visible(Help + "ERROR: Can't open file " + pattern + "!\r\n"));
      EXPECT_EQ(result.err, pattern + ": " + systemText("ENOENT") + "\r\n");
      EXPECT_EQ(result.exitStatus, 1) << describeEnd(result);
    }
  }
  ProcessResult unmatched = run({"x*.none"});
  EXPECT_EQ(unmatched.err, "x*.none: " + systemText(onWindows() ? "EINVAL" : "ENOENT") + "\r\n");
  EXPECT_EQ(unmatched.exitStatus, 1) << describeEnd(unmatched);
}

TEST_F(InputFileTest, AFileThatCannotBeOpenedGivesHelpErrorLineAndTheSystemText) {
  struct Case {
    std::vector<std::string> arguments;
    std::string out;
    std::string err;
  };
  const std::string missing = systemText("ENOENT") + "\r\n";
  const std::string directory = systemText("EISDIR") + "\r\n";
  // A path through a file: Windows finds no such path.
  const std::string throughAFile = systemText(onWindows() ? "ENOENT" : "ENOTDIR") + "\r\n";
  const Case cases[] = {
      {{"missing.txt"},
       Help + "ERROR: Can't open file missing.txt!\r\n",
       "missing.txt: " + missing},
      {{"-r", "+2", "missing.txt", "data.txt"},
       Help + "ERROR: Can't open file missing.txt!\r\n",
       "missing.txt: " + missing},
      {{""}, Help + "ERROR: Can't open file !\r\n", ": " + missing},
      {{"folder"}, Help + "ERROR: Can't open file folder!\r\n", "folder: " + directory},
      {{"."}, Help + "ERROR: Can't open file .!\r\n", ".: " + directory},
      {{"data.txt/x"},
       Help + "ERROR: Can't open file data.txt/x!\r\n",
       "data.txt/x: " + throughAFile},
      {{"100%s.txt"}, Help + "ERROR: Can't open file 100%s.txt!\r\n", "100%s.txt: " + missing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    ProcessResult result = run(c.arguments);
    EXPECT_EQ(visible(result.out), visible(c.out));
    EXPECT_EQ(visible(result.err), visible(c.err));
    EXPECT_TRUE(result.exited()) << describeEnd(result);
    EXPECT_EQ(result.exitStatus, 1);
  }
}

TEST_F(InputFileTest, InOneFileTheErrorTextStandsBeforeTheFullyBufferedHelpScreen) {
  for (std::string name : {"missing.txt", "folder"}) {
    SCOPED_TRACE(name);
    RunOptions options;
    options.arguments = {name};
    options.workingDirectory = dir_.path();
    options.output = Output::toPath(dir_.file("both.txt"));
    options.stderrToStdout = true;
    ProcessResult result = runVemra(options);
    const std::string reason =
        name + ": " + systemText(name == "folder" ? "EISDIR" : "ENOENT") + "\r\n";
    EXPECT_EQ(TempDir::read(dir_.file("both.txt")),
              reason + Help + "ERROR: Can't open file " + name + "!\r\n");
    EXPECT_EQ(result.exitStatus, 1) << describeEnd(result);
  }
}

// On a terminal standard output is written line by line, so the help screen
// and the ERROR line are out before the error text. Both name the file as
// typed: on Windows the console is given its characters (and Wine's console
// writes them to the terminal in UTF-8), on POSIX systems its bytes.
TEST_F(InputFileTest, OnATerminalTheHelpScreenIsOutBeforeTheErrorText) {
  // Wine's console shows a character beyond the BMP as two U+FFFD.
  for (std::string name : {"missing.txt", "\u043D\u0435\u0442 \u62A5\u544A.txt"}) {
    SCOPED_TRACE(name);
    std::optional<RawTerminal> pair = openRawTerminal();
    if (!pair) GTEST_SKIP() << "no pseudo-terminal here: " << std::strerror(errno);
    const int master = pair->master;
    const int terminal = pair->terminal;

    RunOptions options;
    options.arguments = {name};
    options.workingDirectory = dir_.path();
    options.output = Output::toDescriptor(terminal);
    options.stderrToStdout = true;
    ProcessResult result = runVemra(options);
    ::close(terminal);

    std::string shown;
    char buffer[4096];
    for (ssize_t got; (got = ::read(master, buffer, sizeof buffer)) > 0;) shown.append(buffer, got);
    ::close(master);
    if (onWindows()) shown = shownByWineConsole(shown);
    EXPECT_EQ(visible(shown), visible(Help + "ERROR: Can't open file " + name + "!\r\n" + name +
                                      ": " + systemText("ENOENT") + "\r\n"));
    EXPECT_EQ(result.exitStatus, 1) << describeEnd(result);
  }
}

}  // namespace
}  // namespace vemra32::e2e
