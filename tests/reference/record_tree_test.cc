/*
 * Pins the exact shape of the tree for small inputs, not just the order a walk would give. Each
 * table row feeds its lines to a new RecordTree and compares the text that shape makes of the
 * links with a literal, so a wrong turn, a wrong chain or a changed root becomes visible. Other
 * tests look at the root, its key and its links directly, and one overwrites the caller's buffer
 * to show that the tree keeps copies.
 */
#include "tests/reference/record_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace vemra32 {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

// The tree written as "(less|text=chained=chained|greater)", with empty
// subtrees left out. Also checks that no chained record has a subtree.
std::string shape(const SortRecord* record) {
  // An empty subtree adds nothing between the bar and its parenthesis, so a lone record m reads
  // "(|m|)".
  if (record == nullptr) return "";
  std::string text = "(";
  text.append(shape(record->less)).append("|").append(record->text);
  for (const SortRecord* equal = record->nextEqual; equal != nullptr; equal = equal->nextEqual) {
    EXPECT_EQ(equal->less, nullptr) << "chained record " << equal->text;
    EXPECT_EQ(equal->greater, nullptr) << "chained record " << equal->text;
    text.append("=").append(equal->text);
  }
  return text.append("|").append(shape(record->greater)).append(")");
}

std::string shapeOf(const Settings& settings, const std::vector<std::string_view>& lines) {
  RecordTree tree(settings);
  for (std::string_view line : lines) tree.insertLine(line);
  return shape(tree.root());
}

TEST(RecordTree, EmptyUntilTheFirstLineWhichBecomesTheRoot) {
  Settings settings;
  RecordTree tree(settings);
  EXPECT_EQ(tree.root(), nullptr);
  tree.insertLine("m");
  tree.insertLine("a");
  tree.insertLine("z");
  ASSERT_NE(tree.root(), nullptr);
  EXPECT_EQ(tree.root()->text, "m");
  EXPECT_EQ(shape(tree.root()), "((|a|)|m|(|z|))");
}

TEST(RecordTree, EqualKeysChainBehindTheFirstInInputOrder) {
  // The keys are 1, 1 and 0: the second line ties with the first, and the third goes to its left.
  Settings settings{.skipFields = 1};
  RecordTree tree(settings);
  for (std::string_view line : {"x 1", "y 1", "a 0"}) tree.insertLine(line);
  const SortRecord* root = tree.root();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->text, "x 1");
  EXPECT_EQ(root->key, "1");
  ASSERT_NE(root->nextEqual, nullptr);
  EXPECT_EQ(root->nextEqual->text, "y 1");
  EXPECT_EQ(root->nextEqual->nextEqual, nullptr);
  ASSERT_NE(root->less, nullptr);
  EXPECT_EQ(root->less->text, "a 0");
  EXPECT_EQ(root->greater, nullptr);
}

TEST(RecordTree, ShapeFollowsKeysAndInputOrder) {
  struct Case {
    const char* name;
    Settings settings;
    std::vector<std::string_view> lines;
    // A std::string rather than a char pointer, because the NUL row's text holds zero bytes that
    // would end a C string.
    std::string expected;
  };
  const Settings field1{.skipFields = 1};
  const Settings numeric{.numericKeys = 1};
  // In "numeric", 10 is the root, 9 goes left and -3 left of 9; abc has no digits and counts as 0,
  // so it hangs right of -3, and 7 goes right of that. In "unsigned bytes", 0xe1 sorts above z,
  // where signed chars would put it below Z. In "numeric clamped", 99999999999 becomes 2147483647
  // and so chains instead of going right.
  const Case cases[] = {
      {"field keys", field1, {"b 2", "a 9", "b 1"}, "((|b 1|)|b 2|(|a 9|))"},
      {"whole lines", {}, {"b 2", "a 9", "b 1"}, "((|a 9|(|b 1|))|b 2|)"},
      {"empty line sorts first", {}, {"b", "", "a"}, "((||(|a|))|b|)"},
      {"short lines have empty keys with +3",
       {.skipFields = 3},
       {"one two three four", "a b c", "x y", "p q r s"},
       "((|a b c=x y|)|one two three four|(|p q r s|))"},
      {"key runs to the end of the line",
       field1,
       {"  alpha   beta gamma", "z beta", "y beta gamma"},
       "((|z beta|)|  alpha   beta gamma=y beta gamma|)"},
      {"0x84 separates words",
       field1,
       {"M\x84ller x", "a ller x", "b m"},
       "(|M\x84ller x=a ller x|(|b m|))"},
      {"unsigned bytes", {}, {"m", "\xe1", "Z", "z"}, "((|Z|)|m|((|z|)|\xe1|))"},
      {"numeric", numeric, {"10", "9", "-3", "abc", " 7x"}, "(((|-3|(|abc|(| 7x|)))|9|)|10|)"},
      {"numeric equal", numeric, {"007", "7", "8", "+7"}, "(|007=7=+7|(|8|))"},
      {"numeric clamped",
       numeric,
       {"2147483647", "99999999999", "-2147483648", "-99999999999"},
       "((|-2147483648=-99999999999|)|2147483647=99999999999|)"},
      {"first line is the root also when it counts as 0",
       numeric,
       {"abc", "1", "-1", "0"},
       "((|-1|)|abc=0|(|1|))"},
      {"NUL is part of the key", {}, {"a\0"sv, "a", "a\0"sv}, "((|a|)|a\0=a\0|)"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shapeOf(c.settings, c.lines), c.expected);
  }
}

TEST(RecordTree, VirusListDropsLinesWithADosPath) {
  const std::vector<std::string_view> report{"C:\\DOS\\FORMAT.COM  infected by X", "Stoned",
                                             "see a:\\x", "Form"};
  // Stoned comes second in the input but is the first line kept, so it is the root.
  EXPECT_EQ(shapeOf({.virusList = 1}, report), "((|Form|)|Stoned|)");
  // With the filter off, the C: line is the root. Lower-case 's' is above 'S' in byte order, so
  // the "see" line hangs right of Stoned, while Form falls between C and Stoned.
  EXPECT_EQ(shapeOf({}, report),
            "(|C:\\DOS\\FORMAT.COM  infected by X|((|Form|)|Stoned|(|see a:\\x|)))");
  // A dropped first line does not become the root.
  Settings virus{.virusList = 1};
  RecordTree tree(virus);
  tree.insertLine("d:\\only");
  EXPECT_EQ(tree.root(), nullptr);
}

TEST(RecordTree, PasswordFieldPrefixes) {
  struct Case {
    const char* name;
    Settings settings;
    std::vector<std::string_view> lines;
    std::string expected;
  };
  const Settings password{.passwordKeys = 1};
  // The compared length is that of the field being placed, so input order changes the shape. With
  // abcd in the tree, ab compares two bytes and chains; with ab in the tree, abcd compares four,
  // and its 'c' is above the placed colon, so it goes right. In the row about the first match on
  // the walk, c:a: compares one byte: 'a' is below 'm', then equals the 'a' of ab, so the walk
  // never reaches abc.
  const Case cases[] = {
      {"shorter field joins the longer one's chain",
       password,
       {"a:abcd:1", "b:ab:2"},
       "(|a:abcd:1=b:ab:2|)"},
      {"longer field meets the shorter one's colon",
       password,
       {"b:ab:2", "a:abcd:1"},
       "(|b:ab:2|(|a:abcd:1|))"},
      {"a digit sorts before the colon", password, {"a:ab:1", "b:ab5:2"}, "((|b:ab5:2|)|a:ab:1|)"},
      {"same field chains whatever follows",
       password,
       {"a:pw:1", "z:pw:0", "m:pw"},
       "(|a:pw:1=z:pw:0=m:pw|)"},
      // A record with an empty field compares equal to the root at once.
      {"empty field joins the root",
       password,
       {"m:mm:", "e:ee:", "x::", "y::"},
       "((|e:ee:|)|m:mm:=x::=y::|)"},
      {"no colon joins the root",
       password,
       {"m:mm:", "z:zz:", "no colon"},
       "(|m:mm:=no colon|(|z:zz:|))"},
      {"leading colon with a one-byte field",
       password,
       {"x:qz:1", ":q:rest", "y:r:"},
       "(|x:qz:1=:q:rest|(|y:r:|))"},
      // A short field chains behind the first record on its walk whose field
      // it begins.
      {"prefix chains behind the first match on the walk",
       password,
       {"m:mm:", "a:ab:", "b:abc:", "c:a:"},
       "((|a:ab:=c:a:|(|b:abc:|))|m:mm:|)"},
      {"numeric wins",
       {.numericKeys = 1, .passwordKeys = 1},
       {"a:10:x", "b:9:y", "c:010:z"},
       "((|b:9:y|)|a:10:x=c:010:z|)"},
      // The key is "cd:..." but five bytes ("ab cd") are compared, so the bytes
      // after "cd:" decide.
      {"+1 keeps the whole field length",
       {.skipFields = 1, .passwordKeys = 1},
       {"u:ab cd:x", "v:zz cd:y", "w:zz cd:x"},
       "(|u:ab cd:x=w:zz cd:x|(|v:zz cd:y|))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shapeOf(c.settings, c.lines), c.expected);
  }
}

TEST(RecordTree, KeepsItsOwnCopyOfEachLine) {
  Settings settings{.skipFields = 1};
  RecordTree tree(settings);
  std::string buffer = "b 2";
  tree.insertLine(buffer);
  // The zero byte shows that lengths, not terminators, bound the stored text and key.
  buffer = "a 1\0x"s;
  tree.insertLine(buffer);
  // Neither record may notice this: a view into the buffer would now read other characters or
  // released memory.
  buffer.assign(100, '#');
  const SortRecord* root = tree.root();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->text, "b 2");
  EXPECT_EQ(root->key, "2");
  ASSERT_NE(root->less, nullptr);
  EXPECT_EQ(root->less->text, "a 1\0x"sv);
  EXPECT_EQ(root->less->key, "1\0x"sv);
}

}  // namespace
}  // namespace vemra32
