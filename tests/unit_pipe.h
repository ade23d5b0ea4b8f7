// An anonymous pipe for unit tests that feed a reader through one, in binary
// mode on every system. One implementation per system, chosen by the build.
#ifndef VEMRA32_TESTS_UNIT_PIPE_H_
#define VEMRA32_TESTS_UNIT_PIPE_H_

namespace vemra32::testing_support {

// Opens a pipe: ends[0] reads, ends[1] writes; the caller closes both with
// os::closeFile. Returns 0 or the errno.
int openPipe(int ends[2]);

}  // namespace vemra32::testing_support

#endif  // VEMRA32_TESTS_UNIT_PIPE_H_
