// Runs a program as a child process for end-to-end tests: arguments, the bytes
// or file on its standard input, optional resource limits and redirections;
// collects standard output and standard error separately and how the child
// ended. The caller owns every option value; the runner owns the descriptors
// and the child it creates and leaves neither behind.
#ifndef VEMRA32_TESTS_PROCESS_RUNNER_H_
#define VEMRA32_TESTS_PROCESS_RUNNER_H_

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vemra32::e2e {

// What the child reads as standard input.
class Input {
 public:
  enum class Kind { Pipe, Path, Descriptor, Closed };

  // `data` written through a pipe, then the pipe is closed.
  static Input bytes(std::string data);
  // `pattern` written `count` times through a pipe, generated while writing,
  // so that large inputs need no memory of their own.
  static Input repeated(std::string pattern, std::size_t count);
  // The file at `path`, opened read-only in the child as descriptor 0.
  static Input path(std::string path);
  // A descriptor of the caller's, duplicated as descriptor 0; the caller
  // keeps and closes its own.
  static Input descriptor(int fd);
  // /dev/null.
  static Input nothing();
  // Descriptor 0 closed.
  static Input closed();

  Kind kind() const { return kind_; }
  const std::string& pattern() const { return text_; }
  std::size_t count() const { return count_; }
  const std::string& filePath() const { return text_; }
  int fd() const { return fd_; }

 private:
  Input(Kind kind, std::string text, std::size_t count, int fd = -1)
      : kind_(kind), text_(std::move(text)), count_(count), fd_(fd) {}
  Kind kind_;
  std::string text_;
  std::size_t count_;
  int fd_;
};

// Where the child's standard output goes.
struct Output {
  enum class Kind { Capture, Path, Descriptor, BrokenPipe };
  Kind kind = Kind::Capture;
  std::string path;  // for Kind::Path; opened write-only, created, truncated
  int fd = -1;       // for Kind::Descriptor; the caller keeps and closes it

  static Output capture() { return {}; }
  static Output toPath(std::string path) { return {Kind::Path, std::move(path), -1}; }
  static Output toDescriptor(int fd) { return {Kind::Descriptor, {}, fd}; }
  // A pipe whose read end is closed before the child starts.
  static Output brokenPipe() { return {Kind::BrokenPipe, {}, -1}; }
};

struct RunOptions {
  std::vector<std::string> arguments;  // without the program name
  Input input = Input::nothing();
  Output output = Output::capture();
  // Standard error shares standard output's descriptor (one open file), so
  // that the interleaving of both can be checked in ProcessResult::out or in
  // the file of Output::toPath.
  bool stderrToStdout = false;
  std::optional<rlim_t> addressSpaceLimit;  // RLIMIT_AS, bytes
  // When set, the address-space limit goes to the child as this environment
  // variable instead of RLIMIT_AS: an emulator (qemu-user, QEMU_RESERVED_VA)
  // gives the program under it an address space of that size, where
  // RLIMIT_AS would bound the emulator itself.
  std::string addressLimitVariable;
  std::optional<rlim_t> stackLimit;  // RLIMIT_STACK, bytes
  std::string workingDirectory;      // empty: the caller's
  // Runs the child on only this many of the caller's CPUs (sched_setaffinity);
  // a thread pool that honours the affinity mask then starts fewer threads.
  std::optional<int> cpus;
  // The system refuses the child every thread it tries to start.
  bool threadsRefused = false;
  std::chrono::milliseconds timeout{60000};  // then the child is killed
  // Called once, with the child's process id, as soon as the first bytes of
  // its captured standard output have arrived; the output is not read while
  // it runs, so a child that writes more than a pipe holds waits meanwhile.
  std::function<void(pid_t child)> onFirstOutput;
};

struct ProcessResult {
  std::string out;      // empty unless standard output was captured
  std::string err;      // empty when standard error went to standard output
  int exitStatus = -1;  // when the child exited
  int signal = 0;       // when a signal ended it
  bool timedOut = false;
  bool inputCut = false;  // the child closed its standard input early

  bool exited() const { return signal == 0 && exitStatus >= 0; }
};

// Runs `command` (a program and its first arguments, such as a loader and
// the program it loads) followed by options.arguments. A child that cannot
// be started exits with status 127 and names the reason on its standard
// error.
ProcessResult runProcess(const std::vector<std::string>& command, const RunOptions& options);
inline ProcessResult runProcess(const std::string& program, const RunOptions& options) {
  return runProcess(std::vector<std::string>{program}, options);
}

// How a result ended, for messages: "exit 2", "signal 13", "timed out".
std::string describeEnd(const ProcessResult& result);

}  // namespace vemra32::e2e

#endif  // VEMRA32_TESTS_PROCESS_RUNNER_H_
