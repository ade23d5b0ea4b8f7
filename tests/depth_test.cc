// End to end: inputs whose reference tree is one long path or one long chain
// are listed in the right order with a stack of only 1 MiB, so that no part
// of the run may recurse once per line.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/e2e_support.h"

namespace vemra32::e2e {
namespace {

// At 1 MiB, a call per line could spend only about 20 bytes of stack on 50000 lines and under 4 on
// 300000, less than a real frame needs.
constexpr rlim_t SmallStack = rlim_t{1} << 20;

// `format` must take exactly one int. Text past 31 characters would be cut; the longest line made
// here has 17.
std::string numbered(int i, const char* format) {
  char line[32];
  std::snprintf(line, sizeof line, format, i);
  return line;
}

struct DepthCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string input;
  std::string out;
};

ProcessResult runWithSmallStack(const DepthCase& c) {
  RunOptions options;
  options.arguments = c.arguments;
  options.input = Input::bytes(c.input);
  options.stackLimit = SmallStack;
  return runVemra(options);
}

TEST(Depth, LongPathsAndChainsUnderAOneMebibyteStack) {
  constexpr int PathLines = 50000;
  constexpr int ChainLines = 300000;
  std::string ascending, ascendingOut, descending, descendingOut;
  // Six padded digits make byte order and numeric order agree, so one expected text serves the
  // plain, `-n` and `-p` runs. At i = 0, `ascending` gets 000000 and `descending` gets 049999.
  for (int i = 0; i < PathLines; ++i) {
    std::string line = numbered(i, "%06d");
    ascending += line + "\n";
    ascendingOut += line + "\r\n";
    std::string down = numbered(PathLines - 1 - i, "%06d");
    descending += down + "\n";
    descendingOut += down + "\r\n";
  }
  // The lines differ only in their leading number, so with `+1` the keys tie and any departure
  // from input order shows, with `-r` too. Under `-u` the first line alone is left.
  std::string equal, equalOut, equalUnique;
  for (int i = 0; i < ChainLines; ++i) {
    std::string line = numbered(i, "n%07d same key");
    equal += line + "\n";
    equalOut += line + "\r\n";
  }
  equalUnique = "n0000000 same key\r\n";

  const DepthCase cases[] = {
      {"sorted input", {}, ascending, ascendingOut},
      {"reverse-sorted input", {}, descending, ascendingOut},
      {"sorted input, reversed", {"-r"}, ascending, descendingOut},
      {"sorted input, numeric", {"-n"}, ascending, ascendingOut},
      {"sorted input, password keys", {"-p"}, ascending, ascendingOut},
      {"equal keys", {"+1"}, equal, equalOut},
      {"equal keys, reversed", {"+1", "-r"}, equal, equalOut},
      {"equal keys, unique", {"+1", "-u"}, equal, equalUnique},
      {"equal numeric keys", {"+1", "-n"}, equal, equalOut},
      {"empty password fields", {"-p"}, equal, equalOut},
  };
  for (const DepthCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProcessResult result = runWithSmallStack(c);
    EXPECT_TRUE(result.exited()) << describeEnd(result);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out.size(), c.out.size());
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts on failure, up to 5.7
    // million bytes each; `visible` keeps the message short.
    EXPECT_TRUE(result.out == c.out) << "output differs: " << visible(result.out);
  }
}

}  // namespace
}  // namespace vemra32::e2e
