/*
 * Compares helpText() with a literal copy of the whole screen. The copy spells out the program
 * name, date and sizes instead of taking them from common/settings.h, so a change to one of those
 * constants fails the test until the literal is changed as well.
 */
#include "front/help.h"

#include <gtest/gtest.h>

#include <string>

namespace vemra32 {
namespace {

// The screen written out in full, so that any changed byte shows; the numbers
// are the line buffer size and the stack reserve.
const char* const ExpectedHelp =
    "\n"
    "vemra32 - sort filter for DOS text, version of Sep 26 1998\n"
    "Written by the vemra32 developers; free to use, copy and pass on.\n"
    "\n"
    "Usage: vemra32 [+columnnumber] [-p|-n|-r|-u|-v] [input_file | stdin]\n"
    "\n"
    "where:\n"
    "      +x      Sort using column/field 'x' (e. g. +3)\n"
    "      -h -?   Show this short help.\n"
    "      -n      Compare field as a number.\n"
    "      -p      Sort UNIX password files using the salt entry.\n"
    "      -r      Reverse sorting order.\n"
    "      -u      Output only unique records.\n"
    "      -v      Make a virus collection list (ignores lines with ':\\') for QEV.\n"
    "\n"
    "Lines can be up to 4096 bytes length. File length is only limited by the\n"
    "availiable stack space (524288 bytes) and your main memory! Written in C++!\n"
    "\n"
    "Example:  vemra32   +5 -u -r myfile.txt > sorted.txt\n"
    "          vemra32   < somethg.doc | more\n"
    "\n"
    "This is the 32 bit version of vemra that can handle up to 4 GB large files.\n"
    "To run properly you need a DPMI host like Win9x/NT, CWSDPMI (r4+) or QEMM etc.\n";

// helpText() returns a std::string, so the comparison with the C string is by content, not by
// pointer; even a missing line feed at the end fails it.
TEST(HelpText, IsTheWholeScreenByteForByte) { EXPECT_EQ(helpText(), ExpectedHelp); }

}  // namespace
}  // namespace vemra32
