// Shared pieces of the end-to-end tests: the program under test (a command,
// so that a program for another system can run through its loader), a
// runner with its usual options, the system it runs on and that system's
// error texts, the help screen as the program must write it (CR LF line
// ends), and the DOS text expected of sorted lines.
#ifndef VEMRA32_TESTS_E2E_SUPPORT_H_
#define VEMRA32_TESTS_E2E_SUPPORT_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/process_runner.h"

namespace vemra32::e2e {

// The program under test: VEMRA32_COMMAND from the environment, its words
// separated by ';' (a loader such as Wine, then the program), or else the
// program built beside these tests. Ends the test run when there is none.
const std::vector<std::string>& programCommand();

// The system the program under test is built for: VEMRA32_TARGET from the
// environment ("windows"), or else this one.
enum class TargetSystem { Posix, Windows };
TargetSystem targetSystem();
inline bool onWindows() { return targetSystem() == TargetSystem::Windows; }

// The emulator's variable that bounds the address space of the program under
// test (VEMRA32_ADDRESS_LIMIT_VARIABLE from the environment, QEMU_RESERVED_VA
// under qemu-user), or empty when RLIMIT_AS bounds it, as on a real machine.
// runVemra passes address-space limits that way.
std::string addressLimitVariable();

// The text the runtime of the program under test gives for an errno name
// ("ENOSPC"): the output of VEMRA32_ERROR_TEXT_COMMAND (or the helper built
// beside these tests) for that name. Wine's texts, for one, differ from both
// glibc's and Microsoft's.
std::string systemText(const std::string& errnoName);

// The argument to pass for `bytes`, which the program then writes back as
// it is in a message that names the argument. Elsewhere that is `bytes`
// itself. A Windows program receives characters: Wine decodes the UTF-8 of a
// Linux command line into them (cmake/wine-run runs it in a UTF-8 locale),
// and the program names them in UTF-8. So there a byte from 0xA0 up is sent
// as the UTF-8 form of its Latin-1 character; bytes 0x80 to 0x9F have no such
// form (a test that needs one fails).
std::string asArgument(std::string_view bytes);

// What a terminal shows of the output of a program under Wine, whose console
// adds cursor codes ("\x1B[?25l", "\x1B[?25h") around every write and writes
// a blank that ends a write as "erase to the end of the line, one column
// on" ("\x1B[K\x1B[1C"): without the first, and with the second as the blank
// it shows.
std::string shownByWineConsole(std::string_view written);

// The help screen, byte for byte.
inline constexpr std::string_view HelpScreen =
    "\r\n"
    "vemra32 - sort filter for DOS text, version of Sep 26 1998\r\n"
    "Written by the vemra32 developers; free to use, copy and pass on.\r\n"
    "\r\n"
    "Usage: vemra32 [+columnnumber] [-p|-n|-r|-u|-v] [input_file | stdin]\r\n"
    "\r\n"
    "where:\r\n"
    "      +x      Sort using column/field 'x' (e. g. +3)\r\n"
    "      -h -?   Show this short help.\r\n"
    "      -n      Compare field as a number.\r\n"
    "      -p      Sort UNIX password files using the salt entry.\r\n"
    "      -r      Reverse sorting order.\r\n"
    "      -u      Output only unique records.\r\n"
    "      -v      Make a virus collection list (ignores lines with ':\\') for QEV.\r\n"
    "\r\n"
    "Lines can be up to 4096 bytes length. File length is only limited by the\r\n"
    "availiable stack space (524288 bytes) and your main memory! Written in C++!\r\n"
    "\r\n"
    "Example:  vemra32   +5 -u -r myfile.txt > sorted.txt\r\n"
    "          vemra32   < somethg.doc | more\r\n"
    "\r\n"
    "This is the 32 bit version of vemra that can handle up to 4 GB large files.\r\n"
    "To run properly you need a DPMI host like Win9x/NT, CWSDPMI (r4+) or QEMM etc.\r\n";

// The program with `arguments`, `input` on standard input, output captured.
ProcessResult runVemra(std::vector<std::string> arguments, Input input = Input::nothing());
ProcessResult runVemra(const RunOptions& options);

// `lines` each followed by CR LF, as the program writes them.
std::string dosLines(const std::vector<std::string>& lines);

// A pseudo-terminal pair in raw mode (no echo, no line editing), both ends
// close-on-exec; the caller owns and closes both descriptors.
struct RawTerminal {
  int master = -1;
  int terminal = -1;
};

// Opens a raw pseudo-terminal pair; on failure returns nothing and sets errno.
std::optional<RawTerminal> openRawTerminal();

// A short, readable form of bytes for failure messages: printable ASCII as
// is, everything else as \xNN; long texts are cut in the middle.
std::string visible(std::string_view bytes);

}  // namespace vemra32::e2e

#endif  // VEMRA32_TESTS_E2E_SUPPORT_H_
