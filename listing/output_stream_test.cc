#include "listing/output_stream.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

namespace vemra32 {
namespace {

using namespace std::string_literals;

// Keeps every write call apart. From call number `failFrom` on (counting from
// 0) each call fails with the next errno of `errors`, the last one repeating.
class RecordingSink : public ByteSink {
 public:
  RecordingSink() = default;
  RecordingSink(std::size_t failFrom, std::vector<int> errors)
      : failFrom_(failFrom), errors_(std::move(errors)) {}

  int write(const char* data, std::size_t size) override {
    std::size_t call = calls_++;
    if (call >= failFrom_) {
      std::size_t failure = std::min(call - failFrom_, errors_.size() - 1);
      return errors_[failure];
    }
    writes.emplace_back(data, size);
    addresses.push_back(data);
    return 0;
  }

  std::string all() const {
    std::string bytes;
    for (const std::string& w : writes) bytes += w;
    return bytes;
  }
  std::size_t calls() const { return calls_; }

  std::vector<std::string> writes;     // the successful calls
  std::vector<const char*> addresses;  // where each one's bytes were

 private:
  std::size_t failFrom_ = static_cast<std::size_t>(-1);
  std::vector<int> errors_;
  std::size_t calls_ = 0;
};

TEST(OutputStream, EveryLineFeedLeavesAsCrLf) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"", ""},
      {"no line end", "no line end"},
      {"a\nb\n", "a\r\nb\r\n"},
      {"\n\n", "\r\n\r\n"},
      {"cr\r\n", "cr\r\r\n"},  // a CR in the text is a byte like any other
      {"nul\0\n"s, "nul\0\r\n"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    RecordingSink sink;
    {
      OutputStream out(sink, Buffering::Full);
      out.writeText(c.text);
    }  // the destructor flushes
    EXPECT_EQ(sink.all(), c.expected);
  }
}

TEST(OutputStream, WriteLineAddsPrefixAndLineEnd) {
  RecordingSink sink;
  OutputStream out(sink, Buffering::Full);
  out.writeLine("  ", "Stoned");
  out.writeLine("", "");
  out.writeLine("", "100% \\ %s\0x"s);
  out.writeLine("  ", "");
  ASSERT_TRUE(out.flush());
  EXPECT_EQ(sink.all(), "  Stoned\r\n\r\n100% \\ %s\0x\r\n  \r\n"s);
}

TEST(OutputStream, LineBufferingFlushesEachLine) {
  RecordingSink sink;
  OutputStream out(sink, Buffering::Line);
  out.writeText("one\ntwo\nunfinished");
  EXPECT_EQ(sink.writes, (std::vector<std::string>{"one\r\n", "two\r\n"}));
  out.writeLine("", " line");
  EXPECT_EQ(sink.writes, (std::vector<std::string>{"one\r\n", "two\r\n", "unfinished line\r\n"}));
  out.writeText("tail");
  EXPECT_EQ(sink.writes.size(), 3u);
  ASSERT_TRUE(out.flush());
  EXPECT_EQ(sink.writes.back(), "tail");
}

TEST(OutputStream, FullBufferingWaitsForFlush) {
  RecordingSink sink;
  OutputStream out(sink, Buffering::Full);
  out.writeText("one\ntwo\n");
  out.writeLine("", "three");
  EXPECT_EQ(sink.calls(), 0u);
  ASSERT_TRUE(out.flush());
  EXPECT_EQ(sink.writes, (std::vector<std::string>{"one\r\ntwo\r\nthree\r\n"}));
  ASSERT_TRUE(out.flush());  // nothing left: no empty write
  EXPECT_EQ(sink.calls(), 1u);
}

TEST(OutputStream, UnbufferedWritesEachCallAtOnce) {
  RecordingSink sink;
  OutputStream out(sink, Buffering::None);
  out.writeText("no line end");
  EXPECT_EQ(sink.all(), "no line end");
  out.writeText("\nname: reason\n");
  EXPECT_EQ(sink.all(), "no line end\r\nname: reason\r\n");
  out.writeLine("x", "y");
  EXPECT_EQ(sink.all(), "no line end\r\nname: reason\r\nxy\r\n");
}

// Bytes assembled for one write go to the sink at once, after what was
// buffered before them, straight from where the caller assembled them.
TEST(OutputStream, AssembledBytesGoToTheSinkAtOnceAfterWhatIsBuffered) {
  for (Buffering buffering : {Buffering::None, Buffering::Line, Buffering::Full}) {
    SCOPED_TRACE(static_cast<int>(buffering));
    RecordingSink sink;
    OutputStream out(sink, buffering);
    out.writeText("head");
    const std::string batch = "b\r\na\r\nno line end";
    out.writeBytes(batch);
    EXPECT_EQ(sink.writes, (std::vector<std::string>{"head", batch}));
    ASSERT_EQ(sink.addresses.size(), 2u);
    EXPECT_EQ(sink.addresses[1], batch.data());
    out.writeBytes("");
    ASSERT_TRUE(out.flush());
    EXPECT_EQ(sink.calls(), 2u);  // no empty write
  }
}

// Output far beyond any buffer, in long and short pieces, arrives complete and
// in order.
TEST(OutputStream, LargeOutputArrivesWhole) {
  for (Buffering buffering : {Buffering::None, Buffering::Line, Buffering::Full}) {
    SCOPED_TRACE(static_cast<int>(buffering));
    RecordingSink sink;
    std::string expected;
    {
      OutputStream out(sink, buffering);
      std::string block(3'000'001, 'b');
      block[1'500'000] = '\n';
      out.writeText(block);
      expected += block.substr(0, 1'500'000) + "\r\n" + block.substr(1'500'001);
      std::string line(999, 'l');
      for (int i = 0; i < 3000; ++i) {
        line[i % 999] = static_cast<char>('A' + i % 26);
        out.writeLine(i % 2 ? "  " : "", line);
        expected += (i % 2 ? "  " : "") + line + "\r\n";
      }
      out.writeLine(std::string(2'000'000, 'p'), std::string(1'100'000, 'q'));
      expected += std::string(2'000'000, 'p') + std::string(1'100'000, 'q') + "\r\n";
      EXPECT_TRUE(out.flush());
    }
    EXPECT_TRUE(sink.all() == expected)
        << sink.all().size() << " of " << expected.size() << " bytes";
  }
}

TEST(OutputStream, FirstErrorIsKeptAndLaterOutputDropped) {
  RecordingSink sink(1, {ENOSPC, EIO});
  OutputStream out(sink, Buffering::Line);
  out.writeLine("", "reaches the sink");
  EXPECT_FALSE(out.failed());
  out.writeLine("", "fails");
  EXPECT_TRUE(out.failed());
  EXPECT_EQ(out.error(), ENOSPC);
  std::size_t callsAtFailure = sink.calls();
  out.writeLine("", "dropped");
  out.writeText("dropped too\n");
  out.writeText(std::string(5'000'000, 'd'));
  out.writeBytes("dropped as well\r\n");
  EXPECT_FALSE(out.flush());
  EXPECT_EQ(out.error(), ENOSPC);
  EXPECT_EQ(sink.calls(), callsAtFailure);
  EXPECT_EQ(sink.all(), "reaches the sink\r\n");
}

// A failure while the buffer makes room for more must not let the bytes that
// follow reach the sink later.
TEST(OutputStream, NothingReachesTheSinkAfterAFailedFlushOfAFullBuffer) {
  RecordingSink sink(0, {EIO, 0});
  OutputStream out(sink, Buffering::Full);
  const std::string line(1000, 'z');
  for (int i = 0; i < 3000; ++i) out.writeLine("", line);
  EXPECT_EQ(out.error(), EIO);
  EXPECT_FALSE(out.flush());
  EXPECT_EQ(sink.calls(), 1u);
  EXPECT_EQ(sink.all(), "");
}

TEST(OutputStream, ErrorsSurfaceFromEveryWritePath) {
  {
    RecordingSink sink(0, {ENOSPC});  // failure at flush
    OutputStream out(sink, Buffering::Full);
    out.writeText("short\n");
    EXPECT_FALSE(out.failed());
    EXPECT_FALSE(out.flush());
    EXPECT_EQ(out.error(), ENOSPC);
  }
  {
    RecordingSink sink(0, {EPIPE});  // failure of a write too large to buffer
    OutputStream out(sink, Buffering::Full);
    out.writeText(std::string(4'000'000, 'x'));
    EXPECT_TRUE(out.failed());
    EXPECT_EQ(out.error(), EPIPE);
  }
  {
    RecordingSink sink(0, {ENOSPC});  // failure of assembled bytes
    OutputStream out(sink, Buffering::Full);
    out.writeBytes("assembled\r\n");
    EXPECT_EQ(out.error(), ENOSPC);
    EXPECT_FALSE(out.flush());
    EXPECT_EQ(sink.calls(), 1u);
  }
  {
    RecordingSink sink(0, {EBADF});
    OutputStream out(sink, Buffering::None);
    out.writeText("x");
    EXPECT_EQ(out.error(), EBADF);
  }
}

// A sink that takes characters (a console): keeps bytes and characters in
// the order they came, "b:" or "c:" before each call's text.
class CharacterSink : public ByteSink {
 public:
  explicit CharacterSink(int showError = 0) : showError_(showError) {}
  int write(const char* data, std::size_t size) override {
    calls.push_back("b:" + std::string(data, size));
    return 0;
  }
  bool takesCharacters() override { return true; }
  int showCharacters(std::string_view text) override {
    calls.push_back("c:" + std::string(text));
    return showError_;
  }
  std::vector<std::string> calls;

 private:
  int showError_;
};

// A name among bytes: where the sink takes bytes it joins the text (one write
// when unbuffered, and no write before the flush when fully buffered); where
// it takes characters it goes alone, after everything written before it.
TEST(OutputStream, ANameJoinsTheBytesOrIsShownAsCharactersInItsPlace) {
  const std::string name = "\xD0\xBE\xD1\x82 \xE6\x8A\xA5 x\xF0\x9F\x98\x80";
  {
    RecordingSink sink;
    OutputStream out(sink, Buffering::None);
    out.writeWithName("", name, ": reason\n");
    EXPECT_EQ(sink.writes, (std::vector<std::string>{name + ": reason\r\n"}));
  }
  {
    RecordingSink sink;
    OutputStream out(sink, Buffering::Full);
    out.writeWithName("help\nERROR: ", name, "!\n");
    EXPECT_EQ(sink.calls(), 0u);
    ASSERT_TRUE(out.flush());
    EXPECT_EQ(sink.all(), "help\r\nERROR: " + name + "!\r\n");
  }
  for (Buffering buffering : {Buffering::None, Buffering::Line, Buffering::Full}) {
    SCOPED_TRACE(static_cast<int>(buffering));
    CharacterSink sink;
    OutputStream out(sink, buffering);
    out.writeText("first ");
    out.writeWithName("help\nERROR: ", name, "!\n");
    ASSERT_TRUE(out.flush());
    ASSERT_GE(sink.calls.size(), 3u);
    EXPECT_EQ(sink.calls[sink.calls.size() - 2], "c:" + name);
    EXPECT_EQ(sink.calls.back(), "b:!\r\n");
    std::string before;  // in one call or several, depending on the buffering
    for (std::size_t i = 0; i + 2 < sink.calls.size(); ++i) {
      EXPECT_EQ(sink.calls[i].substr(0, 2), "b:");
      before += sink.calls[i].substr(2);
    }
    EXPECT_EQ(before, "first help\r\nERROR: ");
  }
}

// On Windows a name may hold a lone surrogate; the bytes written for it are
// well-formed UTF-8 all the same. Elsewhere a name's bytes are its own.
TEST(OutputStream, ANameAsBytesIsWellFormedUtf8OnWindowsAndUntouchedElsewhere) {
  RecordingSink sink;
  OutputStream out(sink, Buffering::None);
  out.writeWithName("<", "a\xED\xA0\x80\xFF", ">");
#ifdef _WIN32
  EXPECT_EQ(sink.all(), "<a\xEF\xBF\xBD\xEF\xBF\xBD>");
#else
  EXPECT_EQ(sink.all(), "<a\xED\xA0\x80\xFF>");
#endif
}

TEST(OutputStream, AFailedShowOfANameIsKeptAndLaterOutputDropped) {
  CharacterSink sink(EIO);
  OutputStream out(sink, Buffering::Line);
  out.writeWithName("ERROR: ", "name", "!\n");
  out.writeText("dropped\n");
  EXPECT_EQ(out.error(), EIO);
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"b:ERROR: ", "c:name"}));
}

}  // namespace
}  // namespace vemra32
