#include "tests/sorting_examples.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vemra32::examples {
namespace {

using namespace std::string_literals;  // "...\0..."s keeps NUL bytes

std::string repeated(std::string_view text, std::size_t times) {
  std::string bytes;
  for (std::size_t i = 0; i < times; ++i) bytes += text;
  return bytes;
}

std::vector<SortCase> wholeLinesAndFieldKeys() {
  return {
      {{}, "", ""},
      {{}, "\n", "\r\n"},
      {{}, "b\na\nc\n", "a\r\nb\r\nc\r\n"},
      {{}, "b\na", "a\r\nb\r\n"},  // the last line keeps its bytes without a line feed
      {{}, "abc", "abc\r\n"},
      {{}, "b\n\na\n", "\r\na\r\nb\r\n"},
      {{}, "ab\na\nabc\n", "a\r\nab\r\nabc\r\n"},                  // a proper prefix first
      {{}, "\xE1x\nzeta\nAlpha\n", "Alpha\r\nzeta\r\n\xE1x\r\n"},  // unsigned bytes
      {{}, " b\na\n", " b\r\na\r\n"},  // leading blanks belong to the key
      {{"+1"}, "b 2\na 9\nb 1\n", "b 1\r\nb 2\r\na 9\r\n"},
      {{}, "b 2\na 9\nb 1\n", "a 9\r\nb 1\r\nb 2\r\n"},
      {{"+1"}, "x 1\ny 1\na 0\n", "a 0\r\nx 1\r\ny 1\r\n"},
      {{"+1", "-r"}, "x 1\ny 1\na 0\n", "x 1\r\ny 1\r\na 0\r\n"},
      {{"+1", "-u"}, "x 1\ny 1\na 0\n", "a 0\r\nx 1\r\n"},
      {{"+1", "-u", "-r"}, "x 1\ny 1\na 0\n", "x 1\r\na 0\r\n"},
      {{"+3"},
       "w x y z2\none two\nw x y z1\nsolo\n",
       "one two\r\nsolo\r\nw x y z1\r\nw x y z2\r\n"},
      {{"+1"},
       "  alpha   beta gamma\nz beta gamm\ny beta gammz\n",
       "z beta gamm\r\n  alpha   beta gamma\r\ny beta gammz\r\n"},
      {{"+1"}, "M\x84ller x\na lz\nb lla\n", "b lla\r\nM\x84ller x\r\na lz\r\n"},
      {{"+1"}, "\tx\tb\n x a\n", " x a\r\n\tx\tb\r\n"},
      {{"+2"}, "b 2 x\na 1 y\n", "b 2 x\r\na 1 y\r\n"},
      {{"+2", "+1"}, "b 2 x\na 1 y\n", "a 1 y\r\nb 2 x\r\n"},
      {{"+-2"}, "b 1\na 2\n", "a 2\r\nb 1\r\n"},
      {{"-r"}, "a\nc\nb\n", "c\r\nb\r\na\r\n"},
      {{"-r"}, "a\nab\n\n", "ab\r\na\r\n\r\n"},
      {{"-u"}, "c\nb\na\n", "a\r\nb\r\nc\r\n"},
      {{"-u"}, "b\na\nb\na\n\n\n", "\r\na\r\nb\r\n"},
      {{"-u"}, "b 2\na 9\nb 1\n", "a 9\r\nb 1\r\nb 2\r\n"},  // no equal keys: all written
      {{"+2"}, "k z a\nj y b\n", "k z a\r\nj y b\r\n"},      // the whole line, not its key
  };
}

// More numbers than a small run, ten values that repeat out of order,
// written in several ways: each value's lines keep their input order.
SortCase manyEqualNumbers(std::vector<std::string> arguments) {
  const bool reverse = arguments.size() > 1;
  constexpr int Lines = 600;
  auto valueOf = [](int line) { return line * 7 % 10; };
  auto textOf = [&](int line) {
    return std::string(line % 3, ' ') + std::to_string(valueOf(line));
  };
  std::string input;
  for (int line = 0; line < Lines; ++line) input += textOf(line) + "\n";
  std::string out;
  for (int step = 0; step < 10; ++step) {
    const int value = reverse ? 9 - step : step;
    for (int line = 0; line < Lines; ++line) {
      if (valueOf(line) == value) out += textOf(line) + "\r\n";
    }
  }
  return {std::move(arguments), input, out};
}

std::vector<SortCase> numericKeys() {
  return {
      {{"-n"}, "10\n9\n-3\nabc\n 7x\n", "-3\r\nabc\r\n 7x\r\n9\r\n10\r\n"},
      {{"-n"}, "7\n007\n5\n", "5\r\n7\r\n007\r\n"},
      {{"-n", "-r"}, "7\n007\n5\n", "7\r\n007\r\n5\r\n"},
      {{"-n", "-u"}, "7\n007\n5\n", "5\r\n7\r\n"},
      {{"-n"}, "99999999999\n2147483647\n1\n", "1\r\n99999999999\r\n2147483647\r\n"},
      {{"-n"},
       "2147483647\n-2147483648\n-99999999999\n",
       "-2147483648\r\n-99999999999\r\n2147483647\r\n"},
      {{"-n"}, "+4\n-0\n3\n", "-0\r\n3\r\n+4\r\n"},
      {{"-n"}, "\v\f 12\n\t3\n", "\t3\r\n\v\f 12\r\n"},
      {{"-n"}, "- 5\n-1\n", "-1\r\n- 5\r\n"},  // no digit right after the sign: 0
      {{"-n"}, "1e3\n2\n", "1e3\r\n2\r\n"},
      {{"-n", "+1"}, "a 10\nb 9\nc x\n", "c x\r\nb 9\r\na 10\r\n"},
      {{"-N"}, "10\n9\n", "9\r\n10\r\n"},
      {{"-n", "-r"}, "7\n8\n007\n6\n+7\n", "8\r\n7\r\n007\r\n+7\r\n6\r\n"},
      // White space and digits up to and beyond a key's first 16 bytes.
      {{"-n"},
       "x\n               -7\n0000000000000042\n+123456789012345\n    99999999999999999\n"
       "              8\n",
       "               -7\r\nx\r\n              8\r\n0000000000000042\r\n+123456789012345\r\n"
       "    99999999999999999\r\n"},
      {{"-p", "-n"},
       "a:               -7:x\nb:000000000000000000001:y\nc::z\n",
       "a:               -7:x\r\nc::z\r\nb:000000000000000000001:y\r\n"},
      manyEqualNumbers({"-n"}),
      manyEqualNumbers({"-n", "-r"}),
  };
}

std::vector<SortCase> virusLists() {
  const std::string report = "C:\\DOS\\FORMAT.COM  infected by X\nStoned\nsee a:\\x\nAntiEXE\n";
  return {
      {{"-v"}, report, "  AntiEXE\r\n  Stoned\r\n"},
      {{}, report, "AntiEXE\r\nC:\\DOS\\FORMAT.COM  infected by X\r\nStoned\r\nsee a:\\x\r\n"},
      {{"-v", "-r"}, report, "  Stoned\r\n  AntiEXE\r\n"},
      {{"-v"}, "\nB\n", "  \r\n  B\r\n"},
      {{"-v", "-u"}, "Stoned\nForm\nStoned\n", "  Form\r\n  Stoned\r\n"},
      {{"-v"}, "a:/x\nc: \\y\n:\\\n", "  a:/x\r\n  c: \\y\r\n"},  // only ':' then '\'
      {{"-v"}, "x:\\\n", ""},
      {{"-v"}, "C:\\DOS\\FORMAT.COM  infected by X\nStoned\nsee a:\\x\n\n", "  \r\n  Stoned\r\n"},
  };
}

std::vector<SortCase> textIsDataNeverAFormat() {
  return {
      {{}, "100%d %s\n\\n\\t\\\\\n%n%n\n", "%n%n\r\n100%d %s\r\n\\n\\t\\\\\r\n"},
      {{"-v"}, "%s%s%s\n", "  %s%s%s\r\n"},
      {{}, "100% \\n %s %i\nback\\slash\n", "100% \\n %s %i\r\nback\\slash\r\n"},
  };
}

std::vector<SortCase> passwordFieldPrefixes() {
  return {
      // An empty field compares equal to the root and joins its chain.
      {{"-p"}, "bob:zz:1\nalice::2\ncarl:aa:3\n", "carl:aa:3\r\nbob:zz:1\r\nalice::2\r\n"},
      {{"-p", "-u"}, "bob:zz:1\nalice::2\ncarl:aa:3\n", "carl:aa:3\r\nbob:zz:1\r\n"},
      {{"-p", "-r"}, "bob:zz:1\nalice::2\ncarl:aa:3\n", "bob:zz:1\r\nalice::2\r\ncarl:aa:3\r\n"},
      // So does a line without a colon.
      {{"-p"}, "bob:zz:1\nnocolon\ncarl:aa:3\n", "carl:aa:3\r\nbob:zz:1\r\nnocolon\r\n"},
      // The first line is the root, even with an empty field.
      {{"-p", "-u"}, "alice::2\nbob:zz:1\ncarl::3\n", "alice::2\r\nbob:zz:1\r\n"},
      // A two-byte field that begins a four-byte one is chained behind it...
      {{"-p"}, "u1:abcd:1\nu2:ab:2\nu3:abca:3\n", "u3:abca:3\r\nu1:abcd:1\r\nu2:ab:2\r\n"},
      {{"-p", "-u"}, "u1:abcd:1\nu2:ab:2\nu3:abca:3\n", "u3:abca:3\r\nu1:abcd:1\r\n"},
      // ...but in the other order 'c' meets the colon that ends "ab".
      {{"-p", "-u"}, "u2:ab:2\nu1:abcd:1\n", "u2:ab:2\r\nu1:abcd:1\r\n"},
      // A digit is smaller than that colon, a letter greater.
      {{"-p"}, "u1:ab:1\nu2:ab5:2\nu3:abc:3\n", "u2:ab5:2\r\nu1:ab:1\r\nu3:abc:3\r\n"},
      // An empty user name: the key begins right after the leading colon.
      {{"-p"}, ":z:1\naaa:b:2\n", "aaa:b:2\r\n:z:1\r\n"},
      // '-n' wins over the prefix comparison.
      {{"-p", "-n"}, "a:20:x\nb:3:y\nc:abc:z\n", "c:abc:z\r\nb:3:y\r\na:20:x\r\n"},
      {{"-p", "-n", "-u"}, "a:3:x\nb:03:y\nc:abc:z\n", "c:abc:z\r\na:3:x\r\n"},
      // '+1' moves the key within the password field; the length stays that
      // of the whole field, so "b1:1x" cut to 4 bytes equals "b1:1".
      {{"-p", "+1"}, "a:x b1:1\nj:q b1:1x\nb:aa c:2\n", "a:x b1:1\r\nj:q b1:1x\r\nb:aa c:2\r\n"},
      {{"-p", "+1", "-u"}, "a:x b1:1\nj:q b1:1x\nb:aa c:2\n", "a:x b1:1\r\nb:aa c:2\r\n"},
      {{"-p"}, "a:x b1:1\nj:q b1:1x\nb:aa c:2\n", "b:aa c:2\r\nj:q b1:1x\r\na:x b1:1\r\n"},
      // Chains of prefixes: "b:ab:" and "d:abcd:" join "a:abcd:", "x::" joins the root.
      {{"-p", "-u"},
       "m:mm:\na:abcd:\nb:ab:\nx::\nc:abcz:\nd:abcd:\n",
       "a:abcd:\r\nc:abcz:\r\nm:mm:\r\n"},
      {{"-p", "-r"},
       "m:mm:\na:abcd:\nb:ab:\nx::\nc:abcz:\nd:abcd:\n",
       "m:mm:\r\nx::\r\nc:abcz:\r\na:abcd:\r\nb:ab:\r\nd:abcd:\r\n"},
      // An empty field is written when it is the root.
      {{"-p", "-u"}, "x::\nb::\na:ab:\nn\n", "x::\r\na:ab:\r\n"},
      // Empty lines, enough for the sort's radix steps, join the root's chain
      // in input order among its other members.
      {{"-p"},
       "r:zz:1\n" + repeated("\n", 300) + "s::2\n" + repeated("\n", 300) + "t:zz:3\na:aa:4\n",
       "a:aa:4\r\nr:zz:1\r\n" + repeated("\r\n", 300) + "s::2\r\n" + repeated("\r\n", 300) +
           "t:zz:3\r\n"},
      {{"-p", "-r"},
       "r:zz:1\n" + repeated("\n", 300) + "s::2\n" + repeated("\n", 300) + "t:zz:3\na:aa:4\n",
       "r:zz:1\r\n" + repeated("\r\n", 300) + "s::2\r\n" + repeated("\r\n", 300) +
           "t:zz:3\r\na:aa:4\r\n"},
  };
}

std::vector<SortCase> passwordFileBySalt() {
  const std::string passwd =
      "root:$1$Xa8Kq2mZ$Vv0eA7oS0uZl1dRkQq3cF/:0:0:root:/root:/bin/bash\n"
      "daemon:*:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n"
      "bin:x:2:2:bin:/bin:/usr/sbin/nologin\n"
      "alice:abJnggxhB/yWI:1000:1000:Alice:/home/alice:/bin/sh\n"
      "bob:$1$Xa8Kq2mZ$3bQy8GdJmE1o7sTnFzP0b1:1001:1001:Bob:/home/bob:/bin/sh\n"
      "carol:ab01FAX.bQRSU:1002:1002:Carol:/home/carol:/bin/sh\n"
      "dave:!:1003:1003:Dave:/home/dave:/bin/false\n"
      "erin:Qw4eRt5yU6i7o:1004:1004:Erin:/home/erin:/bin/sh\n"
      "sync:x:4:65534:sync:/bin:/bin/sync\n"
      "mallory:!abJnggxhB/yWI:1005:1005::/home/mallory:/bin/sh\n"
      "frank:$1$Pq9z$hG5nB2vC8xZ1aS3dF4gH6/:1006:1006:Frank:/home/frank:/bin/sh\n";
  const std::string dave = "dave:!:1003:1003:Dave:/home/dave:/bin/false\r\n";
  const std::string mallory = "mallory:!abJnggxhB/yWI:1005:1005::/home/mallory:/bin/sh\r\n";
  const std::string frank =
      "frank:$1$Pq9z$hG5nB2vC8xZ1aS3dF4gH6/:1006:1006:Frank:/home/frank:/bin/sh\r\n";
  const std::string bob =
      "bob:$1$Xa8Kq2mZ$3bQy8GdJmE1o7sTnFzP0b1:1001:1001:Bob:/home/bob:/bin/sh\r\n";
  const std::string root = "root:$1$Xa8Kq2mZ$Vv0eA7oS0uZl1dRkQq3cF/:0:0:root:/root:/bin/bash\r\n";
  const std::string daemon = "daemon:*:1:1:daemon:/usr/sbin:/usr/sbin/nologin\r\n";
  const std::string erin = "erin:Qw4eRt5yU6i7o:1004:1004:Erin:/home/erin:/bin/sh\r\n";
  const std::string carol = "carol:ab01FAX.bQRSU:1002:1002:Carol:/home/carol:/bin/sh\r\n";
  const std::string alice = "alice:abJnggxhB/yWI:1000:1000:Alice:/home/alice:/bin/sh\r\n";
  const std::string bin = "bin:x:2:2:bin:/bin:/usr/sbin/nologin\r\n";
  const std::string sync = "sync:x:4:65534:sync:/bin:/bin/sync\r\n";
  // "x" of sync is one byte long and matches the "x" of bin: chained.
  return {
      {{"-p"},
       passwd,
       dave + mallory + frank + bob + root + daemon + erin + carol + alice + bin + sync},
      {{"-p", "-u"},
       passwd,
       dave + mallory + frank + bob + root + daemon + erin + carol + alice + bin},
      {{"-p", "-r"},
       passwd,
       bin + sync + alice + carol + erin + daemon + root + bob + frank + mallory + dave},
  };
}

std::vector<SortCase> dosTextInput() {
  return {
      {{}, "b\r\na\r\n", "a\r\nb\r\n"},
      {{"+1", "-n"}, "x 10\r\ny 9\r\n", "y 9\r\nx 10\r\n"},
      {{}, "b\r\r\na\n", "a\r\nb\r\r\n"},  // the byte after a CR is taken unchanged
      {{}, "x\ry\nxy\n", "xy\r\nxy\r\n"},  // a lone CR disappears
      {{"-u"}, "x\ry\nxy\n", "xy\r\n"},
      {{}, "\r\r\r\n", "\r\r\n"},
      {{}, "b\na\r", "a\r\nb\r\n"},      // input ending in CR
      {{}, "b\na\x1a", "a\r\nb\r\n"},    // input ending in Ctrl-Z
      {{}, "b\na\r\x1a", "a\r\nb\r\n"},  // a lone CR before Ctrl-Z
      {{}, "\r\x1a", ""},
      {{}, "b\r\x1azzz\n", "b\r\n"},  // Ctrl-Z right after a CR still ends the input
      {{},
       "b\na\n\x1a"
       "c\nd\n",
       "a\r\nb\r\n"},
      {{},
       "\x1a"
       "abc\n",
       ""},
      {{}, "a\x1a\x1a\n0\n", "a\r\n"},
      {{}, "a\n\r\n", "\r\na\r\n"},
  };
}

std::vector<SortCase> piecesOf4095StoredBytes() {
  const std::string a4094(4094, 'a');
  const std::string a4095(4095, 'a');
  const std::string b4095(4095, 'b');
  return {
      {{}, a4095 + "\n", "\r\n" + a4095 + "\r\n"},  // then an empty record
      {{}, a4095 + "\r\n", "\r\n" + a4095 + "\r\n"},
      {{}, a4094 + "\r\n", a4094 + "\r\n"},  // dropped CRs do not count
      {{}, a4094 + "\n", a4094 + "\r\n"},
      {{}, a4094 + "\r\rz\n", a4094 + "\r\r\nz\r\n"},  // a kept CR counts
      {{}, a4095, a4095 + "\r\n"},
      {{}, b4095 + "a\n", "a\r\n" + b4095 + "\r\n"},
      {{}, b4095 + "a", "a\r\n" + b4095 + "\r\n"},
      {{}, b4095 + b4095 + "\n", "\r\n" + b4095 + "\r\n" + b4095 + "\r\n"},
      {{"-r"}, b4095 + a4095 + "ab\n", b4095 + "\r\nab\r\n" + a4095 + "\r\n"},
      {{"+1"}, b4095 + "a 2\n", b4095 + "\r\na 2\r\n"},  // "bbb..." has an empty key
  };
}

std::vector<SortCase> nulBytes() {
  return {
      {{}, "b\0z\na\0y\n"s, "a\0y\r\nb\0z\r\n"s},
      {{}, "a\0b\na\n"s, "a\r\na\0b\r\n"s},        // a proper prefix first
      {{}, "a\x01\na\0\n"s, "a\0\r\na\x01\r\n"s},  // NUL is the smallest byte
      {{}, "\0\n\n"s, "\r\n\0\r\n"s},
      {{"+1"}, "x\0key2\ny key1\n"s, "y key1\r\nx\0key2\r\n"s},  // NUL is a blank
      {{"-n"},
       "5\0"
       "9\n10\n"s,
       "5\0"
       "9\r\n10\r\n"s},  // NUL ends a number
      {{"-u"}, "a\0\na\0\na\n"s, "a\r\na\0\r\n"s},
      {{"-p"}, "u:b\0b:1\nv:b\0a:2\n"s, "v:b\0a:2\r\nu:b\0b:1\r\n"s},
      {{"-v"}, "x\0:\\\ny\n"s, "  y\r\n"s},
      {{}, "a\0b\nc\r\r\n"s, "a\0b\r\nc\r\r\n"s},  // a kept CR is written back too
  };
}

}  // namespace

std::vector<SortExamples> sortingExamples() {
  return {
      {"WholeLinesAndFieldKeys", wholeLinesAndFieldKeys()},
      {"NumericKeys", numericKeys()},
      {"VirusListsDropDosPathsAndIndent", virusLists()},
      {"TextIsDataNeverAFormat", textIsDataNeverAFormat()},
      {"PasswordFieldPrefixes", passwordFieldPrefixes()},
      {"PasswordFileBySalt", passwordFileBySalt()},
      {"DosTextInput", dosTextInput()},
      {"LinesAreCutIntoPiecesOf4095StoredBytes", piecesOf4095StoredBytes()},
      {"NulBytesAreKeptAndWrittenBack", nulBytes()},
  };
}

}  // namespace vemra32::examples
