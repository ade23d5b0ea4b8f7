/*
 * Builds the help screen as one string, filling in the program name, build date, line buffer size
 * and stack figure from the shared constants. The rest is fixed text that front/help_test.cc
 * compares byte for byte, so an edit here needs the same edit there.
 */
#include "front/help.h"

#include "common/settings.h"

namespace vemra32 {

std::string helpText() {
  std::string text = "\n";
  // The constants are string_views, which + does not join to a string in C++20, so each is copied
  // into a std::string first.
  text += std::string(ProgramName) + " - sort filter for DOS text, version of " +
          std::string(BuildDate) + "\n";
  text += "Written by the vemra32 developers; free to use, copy and pass on.\n\n";
  text += "Usage: " + std::string(ProgramName) +
          " [+columnnumber] [-p|-n|-r|-u|-v] [input_file | stdin]\n\n";
  text +=
      "where:\n"
      "      +x      Sort using column/field 'x' (e. g. +3)\n"
      "      -h -?   Show this short help.\n"
      "      -n      Compare field as a number.\n"
      "      -p      Sort UNIX password files using the salt entry.\n"
      "      -r      Reverse sorting order.\n"
      "      -u      Output only unique records.\n"
      "      -v      Make a virus collection list (ignores lines with ':\\') for QEV.\n"
      "\n";
  // The number shown is the buffer size, 4096; a record stores at most MaxPieceBytes, one byte
  // less.
  text += "Lines can be up to " + std::to_string(MaxLineBytes) +
          " bytes length. File length is only limited by the\n";
  text += "availiable stack space (" + std::to_string(StackReserve) +
          " bytes) and your main memory! Written in C++!\n";
  text += "\n";
  text += "Example:  " + std::string(ProgramName) + "   +5 -u -r myfile.txt > sorted.txt\n";
  text += "          " + std::string(ProgramName) + "   < somethg.doc | more\n\n";
  text +=
      "This is the 32 bit version of vemra that can handle up to 4 GB large files.\n"
      "To run properly you need a DPMI host like Win9x/NT, CWSDPMI (r4+) or QEMM etc.\n";
  return text;
}

}  // namespace vemra32
