// End to end: odd but valid input (binary bytes, huge lines and fields, a
// million empty lines) is sorted without losing or altering a record.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e_support.h"
#include "tests/fault_support.h"
#include "tests/temp_dir.h"

namespace vemra32::e2e {
namespace {

// Random bytes of every kind: NUL, CR, LF, blanks, colons, backslashes, high
// bytes, lines from empty to longer than 4095 bytes; Ctrl-Z only at the end,
// followed by bytes that must not be read.
std::string garbage(unsigned seed) {
  std::mt19937 random(seed);
  const std::string special = std::string("\0\r\n\n\n :::\\\\\t\x84\xff\x80 0123456789+-", 28);
  std::string bytes;
  while (bytes.size() < (1u << 20)) {
    std::size_t runLength = random() % 8 == 0 ? random() % 9000 : random() % 40;
    for (std::size_t i = 0; i < runLength; ++i) {
      unsigned pick = random() % 4;
      char byte =
          pick == 0 ? special[random() % special.size()] : static_cast<char>(random() % 256);
      if (byte == '\x1a') byte = 'z';
      if (runLength > 100 && byte == '\n') byte = 'y';
      bytes += byte;
    }
    bytes += '\n';
  }
  bytes += '\x1a';
  for (int i = 0; i < 1000; ++i) bytes += static_cast<char>(random() % 256);
  return bytes;
}

TEST(OddInput, BinaryGarbageIsSortedWithoutLosingOrChangingARecord) {
  const std::vector<std::vector<std::string>> permutingOptions = {
      {"-r"}, {"-n"}, {"-n", "-r"}, {"-p"}, {"-p", "-r"}, {"+2"}, {"+1", "-p", "-r"}, {"+3", "-n"},
  };
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string input = garbage(seed);
    std::vector<std::string> records = modelRecords(input);
    std::sort(records.begin(), records.end(), unsignedLess);
    ASSERT_GT(records.size(), 1000u);

    // Whole lines: the order is known exactly.
    ProcessResult result = runVemra({}, Input::bytes(input));
    expectEnd(result, 0);
    EXPECT_EQ(result.err, "");
    bool wellFormed = false;
    std::vector<std::string> listed = outputRecords(result.out, wellFormed);
    EXPECT_TRUE(wellFormed);
    EXPECT_TRUE(listed == records) << "not the sorted records";

    std::vector<std::string> unique = records;
    unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
    result = runVemra({"-u"}, Input::bytes(input));
    expectEnd(result, 0);
    EXPECT_TRUE(outputRecords(result.out, wellFormed) == unique) << "not the distinct records";

    std::vector<std::string> kept;
    for (const std::string& record : records) {
      if (record.find(":\\") == std::string::npos) kept.push_back("  " + record);
    }
    result = runVemra({"-v"}, Input::bytes(input));
    expectEnd(result, 0);
    listed = outputRecords(result.out, wellFormed);
    std::sort(listed.begin(), listed.end(), unsignedLess);
    std::sort(kept.begin(), kept.end(), unsignedLess);
    EXPECT_TRUE(listed == kept) << "-v: not the records without a DOS path";

    // Other keys: the same records in some order.
    for (const std::vector<std::string>& arguments : permutingOptions) {
      SCOPED_TRACE(::testing::PrintToString(arguments));
      result = runVemra(arguments, Input::bytes(input));
      expectEnd(result, 0);
      EXPECT_EQ(result.err, "");
      listed = outputRecords(result.out, wellFormed);
      EXPECT_TRUE(wellFormed);
      std::sort(listed.begin(), listed.end(), unsignedLess);
      EXPECT_TRUE(listed == records) << "not a permutation of the records";
    }
  }
}

TEST(OddInput, ALineOfElevenMegabytesBecomesPiecesOf4095Bytes) {
  // 11,000,000 bytes of "abcdefghij" without a line feed. 4095 is 5 mod 10,
  // so the pieces begin alternately with 'a' and with 'f': 1343 of each,
  // then a rest of 830 bytes that begins with 'a'.
  std::string fromA, fromF, rest;
  for (int i = 0; i < 409; ++i) fromA += "abcdefghij";
  fromA += "abcde";
  for (int i = 0; i < 409; ++i) fromF += "fghijabcde";
  fromF += "fghij";
  for (int i = 0; i < 83; ++i) rest += "abcdefghij";
  std::string expected = rest + "\r\n";
  for (int i = 0; i < 1343; ++i) expected += fromA + "\r\n";
  for (int i = 0; i < 1343; ++i) expected += fromF + "\r\n";

  ProcessResult result = runVemra({}, Input::repeated("abcdefghij", 1100000));
  expectEnd(result, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out.size(), expected.size());
  EXPECT_TRUE(result.out == expected);

  // Reversed, the pieces that begin with 'f' come first; equal pieces are
  // one chain each.
  std::string reversed;
  for (int i = 0; i < 1343; ++i) reversed += fromF + "\r\n";
  for (int i = 0; i < 1343; ++i) reversed += fromA + "\r\n";
  reversed += rest + "\r\n";
  result = runVemra({"-r"}, Input::repeated("abcdefghij", 1100000));
  expectEnd(result, 0);
  EXPECT_TRUE(result.out == reversed);

  result = runVemra({"-u"}, Input::repeated("abcdefghij", 1100000));
  expectEnd(result, 0);
  EXPECT_EQ(result.out, rest + "\r\n" + fromA + "\r\n" + fromF + "\r\n");
}

TEST(OddInput, AHugeFieldCountLeavesEveryKeyEmpty) {
  // Every key is empty, so all lines are equal and keep their input order.
  const NumberedLines lines = numberedLines(100000, true);
  std::string inputOrder;
  for (std::size_t at = 0; at < lines.input.size(); at += 9) {
    inputOrder += lines.input.substr(at, 8) + "\r\n";
  }
  const std::vector<std::vector<std::string>> argumentSets = {
      {"+2147483647"},       {"+99999999999"},      {"+2147483647", "-r"},
      {"+2147483647", "-n"}, {"+2147483647", "-p"},
  };
  for (const std::vector<std::string>& arguments : argumentSets) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    RunOptions options;
    options.arguments = arguments;
    options.input = Input::bytes(lines.input);
    options.timeout = std::chrono::seconds(30);  // a loop per field would not end
    ProcessResult result = runVemra(options);
    expectEnd(result, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(result.out == inputOrder) << visible(result.out);
  }
  ProcessResult unique = runVemra({"+2147483647", "-u"}, Input::bytes(lines.input));
  EXPECT_EQ(unique.out, "00099999\r\n");
}

TEST(OddInput, AMillionEmptyLines) {
  constexpr std::size_t Count = 1000000;
  std::string empty, indented;
  for (std::size_t i = 0; i < Count; ++i) empty += "\r\n";
  for (std::size_t i = 0; i < Count; ++i) indented += "  \r\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string pattern;
    std::string out;
  };
  const Case cases[] = {
      {{}, "\n", empty},           {{}, "\r\n", empty},          {{"-r"}, "\n", empty},
      {{"-n", "+1"}, "\n", empty}, {{"-p"}, "\n", empty},        {{"-v"}, "\n", indented},
      {{"-u"}, "\n", "\r\n"},      {{"-u", "-p"}, "\n", "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments) + " " + visible(c.pattern));
    ProcessResult result = runVemra(c.arguments, Input::repeated(c.pattern, Count));
    expectEnd(result, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out.size(), c.out.size());
    EXPECT_TRUE(result.out == c.out);
  }
}

}  // namespace
}  // namespace vemra32::e2e
