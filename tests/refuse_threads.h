// For tests on Linux: makes the system refuse every new thread or process of
// the calling process and of the programs it then runs, as a limit on
// threads would. Nothing to own or undo: the refusal lasts as long as the
// process does.
#ifndef VEMRA32_TESTS_REFUSE_THREADS_H_
#define VEMRA32_TESTS_REFUSE_THREADS_H_

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <iterator>

namespace vemra32::testing_support {

// From now on clone3 is not known (the C library then tries clone), and
// clone fails with EAGAIN. False where the system takes no such filter.
inline bool refuseThreads() {
  // NOLINTBEGIN(hicpp-signed-bitwise): the kernel's own macros
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_clone3, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_clone, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EAGAIN),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  // NOLINTEND(hicpp-signed-bitwise)
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}

}  // namespace vemra32::testing_support

#endif  // VEMRA32_TESTS_REFUSE_THREADS_H_
