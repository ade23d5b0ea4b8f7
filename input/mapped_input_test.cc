#include "input/mapped_input.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "input/decode_records.h"
#include "input/dos_text.h"
#include "platform/os.h"
#include "tests/unit_pipe.h"
#include "tests/unit_temp_file.h"

namespace vemra32 {
namespace {

using testing_support::TempFile;

#if defined(_WIN32)
constexpr bool ViewsFiles = false;  // files are always read there
#else
constexpr bool ViewsFiles = true;
#endif

constexpr std::size_t Min = MappedInput::MinimumBytes;
constexpr std::size_t Big = 3 * Min + 4321;  // several search pieces, not a whole page

// `size` bytes of lines of digits, with a Ctrl-Z at each of `stops` and a
// carriage return at each of `returns`.
std::string textOf(std::size_t size, std::initializer_list<std::size_t> stops = {},
                   std::initializer_list<std::size_t> returns = {}) {
  std::string text(size, '\n');
  for (std::size_t i = 0; i < size; ++i) {
    if (i % 61 != 60) text[i] = static_cast<char>('0' + i % 10);
  }
  for (std::size_t stop : stops) text[stop] = CtrlZ;
  for (std::size_t at : returns) text[at] = '\r';
  return text;
}

std::uint64_t positionOf(int fd) {
  os::FileExtent extent;
  EXPECT_TRUE(os::regularFileExtent(fd, extent));
  return extent.position;
}

// `text` with a carriage return before each line feed in place of the byte
// that stood there.
std::string withCrLf(std::string text) {
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] == '\n') text[i - 1] = '\r';
  }
  return text;
}

bool mapInput(MappedInput& mapped, int fd, int output = -1) {
  return mapped.map(fd, output, "lost\n", 2);
}

// What the program does with a big file: views it, and decodes the view's
// first pass on `threads` threads, which finds where its text ends or gives
// the view up. True where the text is sorted from the view.
bool viewInput(MappedInput& mapped, int fd, const Settings& settings, std::size_t threads) {
  if (!mapInput(mapped, fd)) return false;
  std::optional<EntryDecoder> decoder =
      EntryDecoder::ofView(mapped.data(), mapped.size(), ThreadBudget::fixed(threads), settings);
  return decoder && mapped.endAt(decoder->textSize());
}

// Through both decoding's first passes: entries grouped by first byte, and
// in one group (keys after a field), on one thread and on several.
TEST(MappedInput, ViewsTheRestOfABigFileUpToItsFirstStopByte) {
  struct Case {
    const char* name;
    std::string bytes;
    std::uint64_t start;  // the position when it is mapped
    bool viewed;
    std::size_t size;           // of the text, when viewed
    std::uint64_t endPosition;  // when viewed
  };
  const Case cases[] = {
      {"one byte too small", textOf(Min - 1), 0, false, 0, 0},
      {"too small from its position", textOf(Min + 10), 11, false, 0, 0},
      {"just big enough", textOf(Min), 0, true, Min, Min},
      {"from an odd position", textOf(Big), 12345, true, Big - 12345, Big},
      {"stop byte in the first piece", textOf(Big, {5000, Big - 9}), 0, true, 5000, 0},
      {"first of stops in later pieces", textOf(Big, {Big - 9, 2 * Min + 7}), 100, true,
       2 * Min + 7 - 100, 100},
      {"stop byte first", textOf(Big, {0}), 0, true, 0, 0},
      {"carriage return in the first line", textOf(Big, {}, {3}), 0, false, 0, 0},
      {"CR LF line ends", withCrLf(textOf(Big)), 0, true, Big, Big},
      {"CR LF line ends, then a lone carriage return", withCrLf(textOf(Big, {}, {2 * Min + 5})), 0,
       false, 0, 0},
      {"CR LF line ends, up to a stop byte", withCrLf(textOf(Big, {Min + 9})), 0, true, Min + 9, 0},
      {"carriage return far on", textOf(Big, {}, {2 * Min + 5}), 0, false, 0, 0},
      {"carriage return only after the stop byte", textOf(Big, {Min + 9}, {Min + 10}), 0, true,
       Min + 9, 0},
      {"carriage return in a piece after the stop byte's", textOf(Big, {Min + 9}, {3 * Min}), 0,
       true, Min + 9, 0},
  };
  Settings afterAField;
  afterAField.skipFields = 1;
  for (const auto& [settings, threads] :
       {std::pair{Settings{}, 1}, std::pair{Settings{}, 7}, std::pair{afterAField, 3}})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(threads) + " threads");
      TempFile file(c.bytes);
      ASSERT_EQ(os::seekTo(file.fd(), c.start), 0);
      MappedInput mapped;
      const bool viewed = viewInput(mapped, file.fd(), settings, threads);
      EXPECT_EQ(viewed, ViewsFiles && c.viewed);
      if (!viewed) {
        EXPECT_EQ(positionOf(file.fd()), c.start) << "the input is read from where it stood";
        continue;
      }
      ASSERT_EQ(mapped.size(), c.size);
      EXPECT_TRUE(std::string_view(mapped.data(), mapped.size()) ==
                  std::string_view(c.bytes).substr(c.start, c.size));
      EXPECT_EQ(positionOf(file.fd()), c.endPosition);
    }
}

TEST(MappedInput, LeavesPipesAndTheOutputFileToBeRead) {
  int ends[2];
  ASSERT_EQ(testing_support::openPipe(ends), 0);
  MappedInput fromPipe;
  EXPECT_FALSE(mapInput(fromPipe, ends[0]));
  os::closeFile(ends[0]);
  os::closeFile(ends[1]);

  TempFile input(textOf(Min));
  TempFile other(textOf(Min));
  int sameFile = -1;
  ASSERT_EQ(os::openForReading(input.path().string(), sameFile), 0);
  MappedInput writtenToItself;
  EXPECT_FALSE(mapInput(writtenToItself, input.fd(), sameFile));
  EXPECT_EQ(positionOf(input.fd()), 0u);
  os::closeFile(sameFile);
  MappedInput writtenElsewhere;
  EXPECT_EQ(mapInput(writtenElsewhere, input.fd(), other.fd()), ViewsFiles);
}

TEST(MappedInput, WhatIsWrittenToTheTextStaysOutOfTheFile) {
  const std::string bytes = textOf(Min);
  TempFile file(bytes);
  MappedInput mapped;
  if (!mapInput(mapped, file.fd())) GTEST_SKIP() << "files are read here, not viewed";
  mapped.data()[0] = 'x';
  mapped.data()[Min - 1] = 'y';
  int again = -1;
  ASSERT_EQ(os::openForReading(file.path().string(), again), 0);
  std::string reread(Min, '\0');
  EXPECT_EQ(os::readAt(again, reread.data(), Min, 0).bytes, Min);
  os::closeFile(again);
  EXPECT_TRUE(reread == bytes);
}

}  // namespace
}  // namespace vemra32
