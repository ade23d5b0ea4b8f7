// Differential test: the fast ordering must write exactly the bytes the
// reference record tree writes, for every option set. Inputs are random but
// built to make keys tie, share long prefixes, and hit the decoding rules
// (CR, Ctrl-Z, 4095-byte pieces, NUL); seeds are fixed, so every run checks the
// same cases.
#include "records/ordering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/thread_budget.h"
#include "tests/reference/ordering_oracle.h"

namespace vemra32 {
namespace {

class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  // Uniform in [0, n); n > 0.
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(engine_() % n); }
  std::size_t between(std::size_t low, std::size_t high) { return low + below(high - low + 1); }
  bool percent(unsigned chance) { return below(100) < chance; }
  char from(std::string_view bytes) { return bytes[below(bytes.size())]; }

 private:
  std::mt19937_64 engine_;
};

using namespace std::string_view_literals;

// Small alphabets make ties and shared prefixes frequent; each one aims at a
// key rule: field blanks (also NUL and high bytes), password colons, DOS paths,
// numbers.
constexpr std::string_view Alphabets[] = {
    "ab"sv,
    "ab:"sv,
    "a :\\"sv,
    "\x84\xe1"
    "a "sv,
    "a\0 \t"sv,
    "a:b\0"sv,
    "0123456789+- "sv,
    "01-+ \t\x0b\xff"sv,
    "\x7f\x80!~ :"sv,
};

std::string randomWord(Random& random, std::string_view alphabet, std::size_t length) {
  std::string word;
  for (std::size_t i = 0; i < length; ++i) word += random.from(alphabet);
  return word;
}

// A prefix shared by many lines of one case: mostly around the 8 bytes a sort
// entry holds in its head, sometimes well beyond the first 64 key bytes.
std::string randomStem(Random& random, std::string_view alphabet) {
  return randomWord(random, alphabet,
                    random.percent(30) ? random.between(56, 80) : random.between(6, 14));
}

std::size_t shortLength(Random& random) {
  switch (random.below(4)) {
    case 0:
      return random.below(2);
    case 1:
      return random.between(1, 4);
    case 2:
      return random.between(5, 16);
    default:
      return random.between(9, 24);
  }
}

// A number key as '-n' reads it, with the blanks, signs and overflow around it.
std::string numberLine(Random& random) {
  std::string line;
  if (random.percent(30)) line += random.percent(50) ? "x " : "\x84y\t";
  line += randomWord(random, " \t\x0b\r", random.below(3));
  if (random.percent(40)) line += random.from("+-");
  if (random.percent(15)) line += random.from("+- ");
  line += randomWord(random, "0123456789",
                     random.percent(20) ? random.between(10, 12) : random.below(4));
  if (random.percent(30)) line += randomWord(random, "0a x-", random.below(4));
  return line;
}

// A password-file line: user, colon, a short field from a tiny alphabet, and
// more fields; sometimes without a colon, or with an empty user.
std::string passwordLine(Random& random) {
  std::string line = random.percent(15) ? "" : randomWord(random, "rt", random.between(1, 2));
  if (random.percent(10)) return line;
  line += ':';
  line += randomWord(random, "ab0 ", random.below(5));
  if (random.percent(80)) line += ':' + randomWord(random, "1:x ", random.below(4));
  return line;
}

std::string longLine(Random& random, std::string_view alphabet, std::string_view stem) {
  std::size_t length = random.percent(80) ? random.between(4090, 4100) : random.between(8188, 8192);
  std::string line(stem);
  line += randomWord(random, alphabet, 4);
  line.resize(length, random.from(alphabet));
  if (random.percent(50)) line[random.below(line.size())] = random.from(alphabet);
  return line;
}

// One case's input as chunks: each chunk is one line with its line end, so
// that a failing input can be shrunk chunk by chunk.
// `small` inputs may hold lines of about 4095 bytes and may come sorted (which
// makes the tree a path); large ones do neither, so that the tree stays quick.
std::vector<std::string> randomChunks(Random& random, std::size_t lineCount, bool small) {
  std::string_view alphabet = Alphabets[random.below(std::size(Alphabets))];
  std::string stem = randomStem(random, alphabet);
  const unsigned longChance = small && random.percent(15) ? 20 : 0;
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < lineCount; ++i) {
    std::string line;
    std::size_t kind = random.below(100);
    if (!lines.empty() && kind < 25) {
      line = lines[random.below(lines.size())];
    } else if (!lines.empty() && kind < 40) {
      line = lines[random.below(lines.size())];
      if (random.percent(50)) {
        line += randomWord(random, alphabet, shortLength(random));
      } else {
        line.resize(random.below(line.size() + 1));
      }
    } else if (kind < 55) {
      line = stem + randomWord(random, alphabet, shortLength(random));
    } else if (kind < 65) {
      line = numberLine(random);
    } else if (kind < 75) {
      line = passwordLine(random);
    } else if (random.percent(longChance)) {
      line = longLine(random, alphabet, stem);
    } else {
      line = randomWord(random, alphabet, shortLength(random));
    }
    if (random.percent(2)) line.insert(random.below(line.size() + 1), 1, '\r');
    lines.push_back(line);
  }
  if (small && random.percent(5)) std::sort(lines.begin(), lines.end());

  std::vector<std::string> chunks;
  for (std::string& line : lines) {
    std::size_t end = random.below(100);
    line += end < 70 ? "\n" : end < 90 ? "\r\n" : end < 95 ? "\r\r\n" : end < 98 ? "" : "\n\n";
    chunks.push_back(std::move(line));
  }
  if (!chunks.empty() && chunks.back().ends_with('\n') && random.percent(10)) {
    chunks.back().pop_back();  // no final LF
  }
  if (random.percent(8)) {
    std::string tail = random.percent(50) ? "\r\x1a" : "\x1a";
    tail += randomWord(random, "a\n\x1a", random.below(4));
    chunks.push_back(tail);
  } else if (random.percent(3)) {
    chunks.push_back("\r");
  }
  return chunks;
}

// Many records drawn from a few distinct lines, in byte order or its reverse:
// the fast ordering recognises ordered input, and the tree stays as shallow as
// the number of distinct lines.
std::vector<std::string> presortedChunks(Random& random, std::size_t lineCount, bool descending) {
  std::string_view alphabet = Alphabets[random.below(std::size(Alphabets))];
  std::string stem = randomStem(random, alphabet);
  std::vector<std::string> pool;
  for (int i = 0; i < 150; ++i) {
    std::size_t kind = random.below(3);
    pool.push_back(kind == 0   ? numberLine(random)
                   : kind == 1 ? passwordLine(random)
                               : stem + randomWord(random, alphabet, shortLength(random)));
  }
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < lineCount; ++i) lines.push_back(pool[random.below(pool.size())]);
  std::sort(lines.begin(), lines.end());
  if (descending) std::reverse(lines.begin(), lines.end());
  for (std::string& line : lines) line += random.percent(80) ? "\n" : "\r\n";
  return lines;
}

// Over 4 MiB of long lines (cut into 4095-byte pieces), so that the program
// decodes the input in pieces on several threads.
std::vector<std::string> longLineChunks(Random& random, std::size_t lineCount) {
  std::string_view alphabet = Alphabets[random.below(std::size(Alphabets))];
  std::vector<std::string> pool;
  for (int i = 0; i < 200; ++i) {
    std::string line = randomWord(random, alphabet, random.between(0, 12));
    line.resize(random.between(3000, 9000), random.from(alphabet));
    if (random.percent(30)) line.insert(random.below(line.size()), 1, '\r');
    pool.push_back(line);
  }
  std::vector<std::string> chunks;
  for (std::size_t i = 0; i < lineCount; ++i) {
    std::size_t end = random.below(10);
    chunks.push_back(pool[random.below(pool.size())] + (end < 6   ? "\n"
                                                        : end < 8 ? "\r\n"
                                                        : end < 9 ? "\r\r\n"
                                                                  : ""));
  }
  return chunks;
}

// Many records whose keys share prefixes of lengths around multiples of eight
// (up to beyond 64 bytes), or are prefixes of each other: large inputs sort
// such ties by successive eight-byte pieces of the key.
std::vector<std::string> sharedPrefixChunks(Random& random, std::size_t lineCount) {
  std::string_view alphabet = Alphabets[random.below(std::size(Alphabets))];
  std::string base = randomWord(random, alphabet, 90);
  constexpr std::size_t StemLengths[] = {0, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 72, 80};
  std::vector<std::string> stems;
  for (int i = 0; i < 12; ++i) {
    std::string stem = base.substr(0, StemLengths[random.below(std::size(StemLengths))]);
    if (!stem.empty() && random.percent(50)) stem.back() = random.from(alphabet);
    stems.push_back(stem);
  }
  std::vector<std::string> chunks;
  for (std::size_t i = 0; i < lineCount; ++i) {
    std::string line = stems[random.below(stems.size())];
    line += randomWord(random, alphabet, random.below(10));
    chunks.push_back(line + (random.percent(80) ? "\n" : "\r\n"));
  }
  return chunks;
}

// Lines shaped like source code and its documentation, the input users sort
// most: indentation by spaces or tabs, a few beginnings that most lines share
// ('#include <', ' * ', long comment rules), and heavy repeats of short lines
// ('}', empty lines). Most records fall into a few buckets, deep enough to be
// sorted on all threads step after step.
std::vector<std::string> textLikeChunks(Random& random, std::size_t lineCount) {
  static constexpr std::string_view Beginnings[] = {
      "#include <"sv,
      "#define "sv,
      " * "sv,
      "return "sv,
      "}"sv,
      "};"sv,
      ""sv,
      "#endif"sv,
      "//===----------------------------------------------------------------------===//"sv};
  std::vector<std::string> pool;
  for (int i = 0; i < 300; ++i) {
    std::string line(random.below(20), random.percent(20) ? '\t' : ' ');
    line += Beginnings[random.below(std::size(Beginnings))];
    line += randomWord(random, "ab_(){}* \x84\0"sv,
                       random.percent(50) ? random.below(3) : random.between(5, 40));
    pool.push_back(line);
  }
  std::vector<std::string> chunks;
  for (std::size_t i = 0; i < lineCount; ++i) {
    std::string line = pool[random.below(random.percent(50) ? 10 : pool.size())];
    if (random.percent(30)) line += randomWord(random, "abc ", random.between(1, 6));
    chunks.push_back(line + (random.percent(90) ? "\n" : "\r\n"));
  }
  return chunks;
}

// Numbers as a measured file holds them: a sixth zeros or junk, many small
// values that repeat (more than a small run of each), the rest spread over
// the whole range with either sign; some with white space before or text
// after. Most fall into the two buckets next to zero, whose byte classes are
// big enough to be split again on all threads.
std::vector<std::string> numberChunks(Random& random, std::size_t lineCount) {
  std::vector<std::string> chunks;
  for (std::size_t i = 0; i < lineCount; ++i) {
    std::string line(random.percent(20) ? random.below(16) : 0, random.percent(90) ? ' ' : '\t');
    const std::size_t kind = random.below(6);
    if (kind == 0) {
      line += random.percent(50) ? "0" : random.percent(90) ? "n/a" : "99999999999";
    } else if (kind < 4) {
      if (random.percent(30)) line += '-';
      line += std::to_string(random.below(300));
    } else {
      line += random.percent(50) ? '-' : '+';
      line += std::to_string(random.below(std::size_t{1} << 31));
    }
    if (random.percent(10)) line += randomWord(random, "x 9", random.below(4));
    chunks.push_back(line + (random.percent(90) ? "\n" : "\r\n"));
  }
  return chunks;
}

// How the keys of bucketChunks fall into the sort's buckets (by their first
// two key bytes, or the top of a number).
enum class BucketShape { OneBucket, Uneven, FewNumbers, HalfDosPaths };

// Inputs for the in-place distribution of the entries into buckets: all in
// one bucket, a few huge buckets beside many tiny ones, numbers that share
// their top bits, and half the lines naming a DOS path (which '-v' drops,
// leaving fewer entries than records were decoded).
std::vector<std::string> bucketChunks(Random& random, std::size_t lineCount, BucketShape shape) {
  std::vector<std::string> chunks;
  for (std::size_t i = 0; i < lineCount; ++i) {
    std::string line;
    switch (shape) {
      case BucketShape::OneBucket:
        line = "qq" + randomWord(random, "ab", random.below(12));
        break;
      case BucketShape::Uneven: {
        std::size_t rank =
            std::min<std::size_t>(__builtin_ctzll(random.below(1 << 20) | 1 << 20), 12);
        line = std::string(1, static_cast<char>('A' + rank)) + random.from("ab\x84") +
               randomWord(random, "abc", random.below(10));
        break;
      }
      case BucketShape::FewNumbers:
        line = std::to_string(random.below(3000)) + randomWord(random, " x", random.below(3));
        break;
      case BucketShape::HalfDosPaths:
        line = randomWord(random, "ab", random.between(1, 6));
        if (random.percent(50)) line += " C:\\DIR\\" + randomWord(random, "ab", 3);
        break;
    }
    chunks.push_back(line + (random.percent(80) ? "\n" : "\r\n"));
  }
  return chunks;
}

// Every combination of the flags and of '+N' for N in -1..3.
constexpr int OptionSets = 32 * 5;

Settings optionSet(int index) {
  int flags = index / 5;
  return {.skipFields = index % 5 - 1,
          .uniqueOnly = flags & 1,
          .numericKeys = flags >> 1 & 1,
          .reverseOrder = flags >> 2 & 1,
          .virusList = flags >> 3 & 1,
          .passwordKeys = flags >> 4 & 1};
}

std::string join(const std::vector<std::string>& chunks) {
  std::string bytes;
  for (const std::string& chunk : chunks) bytes += chunk;
  return bytes;
}

// Bytes as C-style escapes; a run of more than five equal bytes is shown once,
// followed by {*count}.
std::string escape(std::string_view bytes) {
  static constexpr char Hex[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t run = 1;
    while (i + run < bytes.size() && bytes[i + run] == bytes[i]) ++run;
    auto byte = static_cast<unsigned char>(bytes[i]);
    std::size_t shown = run > 5 ? 1 : run;
    for (std::size_t k = 0; k < shown; ++k) {
      if (byte == '\n') {
        out += "\\n";
      } else if (byte == '\r') {
        out += "\\r";
      } else if (byte == '\\' || byte == '"') {
        out += {'\\', static_cast<char>(byte)};
      } else if (byte >= 0x20 && byte < 0x7f) {
        out += static_cast<char>(byte);
      } else {
        out += {'\\', 'x', Hex[byte >> 4], Hex[byte & 15]};
      }
    }
    if (run > 5) out += "{*" + std::to_string(run) + "}";
    i += run;
  }
  return out;
}

// Empty when the program's decoding and ordering write what the serial
// decoding and the reference tree write, and that listing is a permutation of
// the accepted records; otherwise a description of the first difference.
std::string findDifference(const std::string& bytes, const Settings& settings) {
  DecodedInput decoded = decodeSerially(bytes);
  std::string fast = listFast(bytes, settings);
  std::string reference = listByTree(decoded, settings);
  if (fast != reference) {
    std::vector<std::string_view> fastLines = listedLines(fast, settings);
    std::vector<std::string_view> treeLines = listedLines(reference, settings);
    std::size_t at = 0;
    while (at < fastLines.size() && at < treeLines.size() && fastLines[at] == treeLines[at]) ++at;
    auto lineAt = [at](const std::vector<std::string_view>& listed) {
      if (at >= listed.size()) return std::string("(end)");
      return std::string("\"").append(escape(listed[at])).append("\"");
    };
    std::string message = "listed line ";
    message.append(std::to_string(at)).append(" differs: fast ").append(lineAt(fastLines));
    message.append(", tree ").append(lineAt(treeLines));
    message.append(" (fast lists ").append(std::to_string(fastLines.size()));
    message.append(" lines, tree ").append(std::to_string(treeLines.size())).append(")");
    return message;
  }
  return checkPermutation(reference, decoded, settings);
}

// Drops blocks of chunks (halving the block size), then single bytes, as long
// as the case still fails, so that the report shows a small input. A budget of
// attempts bounds the time spent on large inputs.
std::vector<std::string> shrink(std::vector<std::string> chunks, const Settings& settings) {
  int budget = 3000;
  auto fails = [&settings, &budget](const std::vector<std::string>& candidate) {
    return budget-- > 0 && !findDifference(join(candidate), settings).empty();
  };
  for (std::size_t block = std::max<std::size_t>(chunks.size() / 2, 1); budget > 0; block /= 2) {
    for (std::size_t at = chunks.size(); at > 0 && budget > 0;) {
      std::size_t from = at > block ? at - block : 0;
      std::vector<std::string> candidate = chunks;
      candidate.erase(candidate.begin() + static_cast<std::ptrdiff_t>(from),
                      candidate.begin() + static_cast<std::ptrdiff_t>(at));
      if (fails(candidate)) chunks = std::move(candidate);
      at = from;
    }
    if (block == 1) break;
  }
  if (join(chunks).size() > 4096) return chunks;
  for (std::size_t c = 0; c < chunks.size(); ++c) {
    for (std::size_t i = chunks[c].size(); i-- > 0 && budget > 0;) {
      std::vector<std::string> candidate = chunks;
      candidate[c].erase(i, 1);
      if (fails(candidate)) chunks = std::move(candidate);
    }
  }
  return chunks;
}

struct Outcome {
  int cases = 0;
  int failures = 0;
};

// Runs one case and reports it in full when it fails; only the first few
// failures are shrunk and shown.
void runCase(std::uint64_t seed, const Settings& settings, const std::vector<std::string>& chunks,
             Outcome& outcome) {
  ++outcome.cases;
  std::string bytes = join(chunks);
  std::string difference = findDifference(bytes, settings);
  if (difference.empty()) return;
  if (++outcome.failures > 5) return;
  std::vector<std::string> small = shrink(chunks, settings);
  std::string smallBytes = join(small);
  std::string shown = escape(bytes);
  if (bytes.size() > 2000)
    shown = std::to_string(bytes.size()) + " bytes, regenerate from the seed";
  ADD_FAILURE() << "seed " << seed << ", options " << describeOptions(settings) << "\n  input: \""
                << shown << "\"\n  shrunk: \"" << escape(smallBytes) << "\"\n  "
                << findDifference(smallBytes, settings);
}

TEST(OrderingDifferential, SmallInputsUnderEveryOptionSet) {
  constexpr int CasesPerOptionSet = 50;
  Outcome outcome;
  for (int i = 0; i < OptionSets * CasesPerOptionSet; ++i) {
    std::uint64_t seed = 0x5eed0000u + static_cast<std::uint64_t>(i);
    Random random(seed);
    std::size_t lineCount = random.percent(80) ? random.below(40) : random.between(40, 300);
    runCase(seed, optionSet(i % OptionSets), randomChunks(random, lineCount, true), outcome);
  }
  EXPECT_EQ(outcome.failures, 0) << "of " << outcome.cases << " cases";
}

// Above ParallelThreshold records the fast ordering sorts and scans on several
// threads, and above some megabytes the input is decoded in pieces; the output
// must not change.
TEST(OrderingDifferential, InputsLargeEnoughForTheParallelPath) {
  const Settings optionSets[] = {
      {},
      {.reverseOrder = 1},
      {.skipFields = 1, .uniqueOnly = 1},
      {.numericKeys = 1},
      {.uniqueOnly = 1, .numericKeys = 1, .reverseOrder = 1},
      {.passwordKeys = 1},
      {.uniqueOnly = 1, .reverseOrder = 1, .passwordKeys = 1},
      {.skipFields = 1, .virusList = 1, .passwordKeys = 1},
  };
  Outcome outcome;
  std::uint64_t seed = 0x1a46e000u;
  for (const Settings& settings : optionSets) {
    Random random(++seed);
    runCase(seed, settings, randomChunks(random, 40000, false), outcome);
  }
  for (const Settings& settings : optionSets) {
    Random random(++seed);
    runCase(seed, settings, presortedChunks(random, 40000, random.percent(50)), outcome);
  }
  for (const Settings& settings : {optionSets[0], optionSets[2], optionSets[6]}) {
    Random random(++seed);
    runCase(seed, settings, longLineChunks(random, 1000), outcome);
  }
  const Settings byteKeySets[] = {
      {},
      {.reverseOrder = 1},
      {.uniqueOnly = 1},
      {.uniqueOnly = 1, .reverseOrder = 1},
      {.skipFields = 1},
      {.skipFields = 1, .uniqueOnly = 1, .reverseOrder = 1},
  };
  for (const Settings& settings : byteKeySets) {
    Random random(++seed);
    runCase(seed, settings, sharedPrefixChunks(random, 40000), outcome);
  }
  for (const Settings& settings : byteKeySets) {
    Random random(++seed);
    runCase(seed, settings, textLikeChunks(random, 150000), outcome);
  }
  EXPECT_EQ(outcome.failures, 0) << "of " << outcome.cases << " cases";
}

// The entries are distributed into buckets in place, on several threads for
// large inputs; lopsided buckets and dropped records must not change the
// listing.
TEST(OrderingDifferential, InputsThatFillFewOrUnevenBuckets) {
  const Settings optionSets[] = {
      {},
      {.reverseOrder = 1},
      {.uniqueOnly = 1},
      {.numericKeys = 1},
      {.uniqueOnly = 1, .numericKeys = 1, .reverseOrder = 1},
      {.virusList = 1},
      {.uniqueOnly = 1, .virusList = 1},
  };
  const BucketShape shapes[] = {BucketShape::OneBucket, BucketShape::Uneven,
                                BucketShape::FewNumbers, BucketShape::HalfDosPaths};
  Outcome outcome;
  std::uint64_t seed = 0xb0c7e000u;
  for (BucketShape shape : shapes) {
    for (const Settings& settings : optionSets) {
      Random random(++seed);
      runCase(seed, settings, bucketChunks(random, 40000, shape), outcome);
    }
  }
  EXPECT_EQ(outcome.failures, 0) << "of " << outcome.cases << " cases";
}

// Work is split by the number of threads that take part; the listing must be
// the same for every number, down to one.
TEST(OrderingDifferential, TheListingDoesNotDependOnTheNumberOfThreads) {
  const Settings optionSets[] = {
      {},
      {.uniqueOnly = 1, .reverseOrder = 1},
      {.skipFields = 1},
      {.numericKeys = 1},
      {.passwordKeys = 1},
      {.skipFields = 1, .uniqueOnly = 1, .passwordKeys = 1},
  };
  std::uint64_t seed = 0x7ead0000u;
  for (const Settings& settings : optionSets) {
    for (int shape = 0; shape < 3; ++shape) {
      Random random(++seed);
      std::string bytes = join(shape == 0   ? randomChunks(random, 50000, false)
                               : shape == 1 ? sharedPrefixChunks(random, 50000)
                                            : textLikeChunks(random, 150000));
      std::string reference = listFast(bytes, settings);
      EXPECT_TRUE(reference == listByTree(decodeSerially(bytes), settings))
          << "seed " << seed << ", options " << describeOptions(settings);
      for (std::size_t threads : {1, 2, 3, 5}) {
        EXPECT_TRUE(listFast(bytes, settings, ThreadBudget::fixed(threads)) == reference)
            << "seed " << seed << ", options " << describeOptions(settings) << ", " << threads
            << " threads";
      }
    }
  }
}

// Numeric keys are sorted a byte of the head at a time, then equal values by
// input position, each step on all threads where it is big: the listing must
// be the tree's on one to eight threads.
TEST(OrderingDifferential, NumbersOnOneToEightThreads) {
  const Settings optionSets[] = {
      {.numericKeys = 1},
      {.uniqueOnly = 1, .numericKeys = 1, .reverseOrder = 1},
      {.numericKeys = 1, .passwordKeys = 1},
  };
  std::uint64_t seed = 0x2b3e0000u;
  for (const Settings& settings : optionSets) {
    Random random(++seed);
    std::vector<std::string> chunks = numberChunks(random, 120000);
    if (settings.passwordKeys) {
      for (std::string& chunk : chunks) chunk.insert(0, random.percent(50) ? "u:" : "user name:");
    }
    const std::string bytes = join(chunks);
    const std::string reference = listByTree(decodeSerially(bytes), settings);
    for (std::size_t threads = 1; threads <= 8; ++threads) {
      EXPECT_TRUE(listFast(bytes, settings, ThreadBudget::fixed(threads)) == reference)
          << "seed " << seed << ", options " << describeOptions(settings) << ", " << threads
          << " threads";
    }
  }
}

}  // namespace
}  // namespace vemra32
