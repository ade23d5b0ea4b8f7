/*
 * Builds expected bytes for a run and splits real output for comparison. modelRecords derives
 * records from raw input and outputRecords recovers them from the output; sorting the first with
 * unsignedLess makes the two lists comparable. No state is kept between calls.
 */
#include "tests/fault_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace vemra32::e2e {

std::string libraryError(const std::string& errnoName) {
  return "\r\nvemra32: " + systemText(errnoName) + "\r\n";
}

NumberedLines numberedLines(int count, bool descending) {
  NumberedLines lines;
  char line[16];
  // Descending with count 3 writes 2, 1, 0; the expected output below still counts up.
  for (int i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, "%08d", descending ? count - 1 - i : i);
    lines.input.append(line).append("\n");
  }
  for (int i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, "%08d", i);
    lines.out.append(line).append("\r\n");
  }
  return lines;
}

void expectEnd(const ProcessResult& result, int status) {
  EXPECT_TRUE(result.exited()) << describeEnd(result) << "; stderr " << visible(result.err);
  EXPECT_EQ(result.exitStatus, status);
}

std::vector<std::string> modelRecords(std::string_view input) {
  std::string text;
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '\x1a') break;
    if (input[i] == '\r') {
      // The byte after a CR is kept unexamined, so CR CR LF yields a record holding one CR.
      if (++i == input.size() || input[i] == '\x1a') break;
    }
    text += input[i];
  }
  std::vector<std::string> records;
  std::string piece;
  for (char byte : text) {
    if (byte == '\n') {
      records.push_back(piece);
      piece.clear();
      continue;
    }
    piece += byte;
    // A full piece is cut at once, so 4095 bytes and then a line feed give that piece plus an
    // empty record.
    if (piece.size() == 4095) {
      records.push_back(piece);
      piece.clear();
    }
  }
  if (!piece.empty()) records.push_back(piece);
  return records;
}

// A record never holds a line feed, so the first CR LF ends it.
std::vector<std::string> outputRecords(std::string_view out, bool& wellFormed) {
  std::vector<std::string> records;
  wellFormed = true;
  while (!out.empty()) {
    std::size_t end = out.find("\r\n");
    if (end == std::string_view::npos) {
      wellFormed = false;
      break;
    }
    records.emplace_back(out.substr(0, end));
    out.remove_prefix(end + 2);
  }
  return records;
}

bool unsignedLess(const std::string& a, const std::string& b) {
  // Plain char may be signed, which would put 0xff before 'a'.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

}  // namespace vemra32::e2e
