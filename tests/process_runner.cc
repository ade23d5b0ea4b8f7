/*
 * Starts a child with fork and execve, feeds its standard input and collects its output streams in
 * one thread, then reaps it and records how it ended. Arguments, environment and CPU set are built
 * before the fork; the child side rearranges descriptors, limits and signals from that plan and
 * then replaces itself. The parent serves its non-blocking pipe ends from one poll loop under a
 * deadline, so a child blocked on a full output pipe is drained while its input is still being
 * written. Failures in the parent are thrown; failures in the child end it with status 127.
 */
#include "tests/process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "tests/refuse_threads.h"

namespace vemra32::e2e {

Input Input::bytes(std::string data) { return {Kind::Pipe, std::move(data), 1}; }
Input Input::repeated(std::string pattern, std::size_t count) {
  return {Kind::Pipe, std::move(pattern), count};
}
Input Input::path(std::string path) { return {Kind::Path, std::move(path), 0}; }
Input Input::descriptor(int fd) { return {Kind::Descriptor, {}, 0, fd}; }
Input Input::nothing() { return {Kind::Path, "/dev/null", 0}; }
Input Input::closed() { return {Kind::Closed, {}, 0}; }

namespace {

// Reads errno, so it has to be called right after the failing call, before anything else can
// overwrite it.
[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Both ends of a pipe; closes what is still open.
struct Pipe {
  // -1 marks an end as closed. That makes closing repeatable, and poll skips negative descriptors,
  // so a closed end can stay in the poll set.
  int read = -1;
  int write = -1;
  Pipe() {
    int fds[2];
    // Close-on-exec drops these descriptors at execve, while the copies made by dup2 survive.
    // Without it the program would hold a write end of its own standard input and would not see
    // end of file.
    if (::pipe2(fds, O_CLOEXEC) != 0) fail("pipe2");
    read = fds[0];
    write = fds[1];
  }
  ~Pipe() {
    closeRead();
    closeWrite();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  void closeRead() {
    if (read >= 0) ::close(read);
    read = -1;
  }
  void closeWrite() {
    if (write >= 0) ::close(write);
    write = -1;
  }
};

// Produces the bytes of a piped input chunk by chunk.
class InputFeed {
 public:
  // Leaves nothing to send for other input kinds, an empty pattern or a count of 0. Otherwise the
  // chunk is filled with about 64 KiB of whole patterns: a 10-byte pattern gives 65536 / 10 = 6553
  // copies, 65530 bytes. A pattern longer than 64 KiB is held once.
  explicit InputFeed(const Input& input) : remaining_(0) {
    if (input.kind() != Input::Kind::Pipe || input.pattern().empty()) return;
    const std::string& pattern = input.pattern();
    remaining_ = pattern.size() * input.count();
    std::size_t copies = std::max<std::size_t>(1, (1 << 16) / pattern.size());
    for (std::size_t i = 0; i < copies; ++i) chunk_ += pattern;
  }
  bool done() const { return remaining_ == 0; }
  const char* data() const { return chunk_.data() + position_; }
  std::size_t size() const { return std::min(chunk_.size() - position_, remaining_); }
  // Expects no more than size() bytes and a feed that is not done. Reaching the end of the chunk
  // wraps to 0, which continues the pattern correctly because the chunk holds whole copies.
  void advance(std::size_t bytes) {
    remaining_ -= bytes;
    position_ = (position_ + bytes) % chunk_.size();
  }

 private:
  std::string chunk_;  // whole copies of the pattern
  std::size_t position_ = 0;
  std::size_t remaining_;
};

// Everything the child needs, prepared before fork so that the child only
// makes async-signal-safe calls.
struct ChildPlan {
  // Points into strings owned by runProcess, which must stay alive and unmoved until the fork.
  std::vector<char*> argv;
  std::vector<char*> environment;  // empty: this process's own
  const RunOptions* options;
  int stdinFd;   // -1: per options.input
  int stdoutFd;  // -1: open options.output.path
  int stderrFd;  // -1: same as stdout
  cpu_set_t cpus;
  bool pinned = false;
};

// Continues after short writes and gives up silently on an error, since there is nowhere left to
// report it.
void writeAll(int fd, const char* text) {
  for (std::size_t left = std::strlen(text); left > 0;) {
    ssize_t done = ::write(fd, text, left);
    if (done <= 0) return;
    text += done;
    left -= static_cast<std::size_t>(done);
  }
}

// The reason is fetched before the first write, which could change errno. Leaving by _exit skips
// exit handlers and does not flush stdio buffers copied from the parent.
[[noreturn]] void childFailed(const char* step) {
  const char* reason = std::strerror(errno);
  writeAll(STDERR_FILENO, "process runner: ");
  writeAll(STDERR_FILENO, step);
  writeAll(STDERR_FILENO, ": ");
  writeAll(STDERR_FILENO, reason);
  writeAll(STDERR_FILENO, "\n");
  ::_exit(127);
}

// Sets the soft and hard limit alike, so an unprivileged program cannot raise it again. Without a
// value the inherited limit stays.
void limit(int resource, std::optional<rlim_t> bytes, const char* name) {
  if (!bytes) return;
  struct rlimit value = {*bytes, *bytes};
  if (::setrlimit(resource, &value) != 0) childFailed(name);
}

[[noreturn]] void runChild(const ChildPlan& plan) {
  const RunOptions& options = *plan.options;
  // Standard error first, so that later failures can be told.
  if (plan.stderrFd >= 0 && ::dup2(plan.stderrFd, STDERR_FILENO) < 0) ::_exit(127);

  // Comes before the opens and execve, so relative input, output and program paths are resolved in
  // the new directory.
  if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0) {
    childFailed("chdir");
  }
  int out = plan.stdoutFd;
  if (out < 0) {
    out = ::open(options.output.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) childFailed("open standard output");
  }
  if (::dup2(out, STDOUT_FILENO) < 0) childFailed("dup2 standard output");
  // Has to follow the dup2 onto standard output, because it copies whatever descriptor 1 refers to
  // at this moment.
  if (options.stderrToStdout && ::dup2(STDOUT_FILENO, STDERR_FILENO) < 0) {
    childFailed("dup2 standard error");
  }

  switch (options.input.kind()) {
    case Input::Kind::Pipe:
      if (::dup2(plan.stdinFd, STDIN_FILENO) < 0) childFailed("dup2 standard input");
      break;
    case Input::Kind::Path: {
      int in = ::open(options.input.filePath().c_str(), O_RDONLY | O_CLOEXEC);
      if (in < 0) childFailed("open standard input");
      if (::dup2(in, STDIN_FILENO) < 0) childFailed("dup2 standard input");
      break;
    }
    case Input::Kind::Descriptor:
      if (::dup2(options.input.fd(), STDIN_FILENO) < 0) childFailed("dup2 standard input");
      break;
    case Input::Kind::Closed:
      ::close(STDIN_FILENO);
      break;
  }

  // A filter starts with default signal handling and nothing blocked.
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  ::sigaction(SIGPIPE, &defaultAction, nullptr);
  // The mask survives both fork and execve, and the parent has SIGPIPE blocked while it runs the
  // child. Without this reset a program writing to a closed pipe would get EPIPE instead of being
  // ended by the signal.
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);

  if (plan.pinned && ::sched_setaffinity(0, sizeof plan.cpus, &plan.cpus) != 0) {
    childFailed("sched_setaffinity");
  }
  // A non-empty environment means the limit already travels as a variable, so RLIMIT_AS is left
  // alone.
  if (plan.environment.empty()) limit(RLIMIT_AS, options.addressSpaceLimit, "setrlimit RLIMIT_AS");
  limit(RLIMIT_STACK, options.stackLimit, "setrlimit RLIMIT_STACK");
  if (options.threadsRefused && !testing_support::refuseThreads()) childFailed("seccomp");
  ::execve(plan.argv[0], plan.argv.data(),
           plan.environment.empty() ? environ : plan.environment.data());
  // Reached only when execve failed, as it does not return on success.
  childFailed("execve");
}

// Affects the parent's end alone: the two ends of a pipe are separate open files, so the child's
// end keeps blocking as a program expects.
void setNonBlocking(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) fail("fcntl");
}

// Appends what `fd` has to `sink` (with `once`, what one read gets); false
// at the end of the stream.
bool drain(int fd, std::string& sink, bool once = false) {
  // Without `once` the loop reads until EAGAIN or end of file, so the descriptor must be
  // non-blocking or the caller would hang here.
  char buffer[1 << 16];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      sink.append(buffer, static_cast<std::size_t>(got));
      if (once) return true;
      continue;
    }
    if (got == 0) return false;
    if (errno == EINTR) continue;
    if (errno == EAGAIN) return true;
    fail("read from child");
  }
}

// Writes as much of the feed as the pipe takes; false when the feed ended
// or the reader went away (then `cut` is set).
bool feed(int fd, InputFeed& input, bool& cut) {
  // Returning true means the pipe is full and the rest waits for the next poll; on false the
  // caller closes the write end, which gives the child its end of file.
  while (!input.done()) {
    ssize_t done = ::write(fd, input.data(), input.size());
    if (done > 0) {
      input.advance(static_cast<std::size_t>(done));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN) return true;
    if (errno == EPIPE) {
      cut = true;
      return false;
    }
    fail("write to child");
  }
  return false;
}

// Blocks SIGPIPE in this thread for its lifetime, so that a child that stops
// reading shows as EPIPE; a SIGPIPE raised meanwhile is taken off on exit.
class SigpipeBlock {
 public:
  SigpipeBlock() {
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous_);
  }
  ~SigpipeBlock() {
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    // The zero timeout makes sigtimedwait a mere check. A pending SIGPIPE has to be consumed
    // before the old mask returns, or it would be delivered then and could end the test process.
    struct timespec now = {0, 0};
    while (::sigtimedwait(&pipeSignal, nullptr, &now) == SIGPIPE) {
    }
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  SigpipeBlock(const SigpipeBlock&) = delete;
  SigpipeBlock& operator=(const SigpipeBlock&) = delete;

 private:
  sigset_t previous_;
};

// The first `count` CPUs this process may run on.
bool chooseCpus(int count, cpu_set_t& chosen) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  CPU_ZERO(&chosen);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) fail("sched_getaffinity");
  for (int cpu = 0; cpu < CPU_SETSIZE && count > 0; ++cpu) {
    if (!CPU_ISSET(cpu, &allowed)) continue;
    CPU_SET(cpu, &chosen);
    --count;
  }
  return true;
}

// This process's environment with `NAME=bytes` added for
// options.addressLimitVariable, kept in `storage`; empty when the limit, if
// any, is RLIMIT_AS.
std::vector<char*> environmentCarrying(const RunOptions& options, std::string& storage) {
  if (!options.addressSpaceLimit || options.addressLimitVariable.empty()) return {};
  storage = options.addressLimitVariable + "=" + std::to_string(*options.addressSpaceLimit);
  std::vector<char*> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) environment.push_back(*entry);
  environment.push_back(storage.data());
  environment.push_back(nullptr);
  return environment;
}

}  // namespace

ProcessResult runProcess(const std::vector<std::string>& command, const RunOptions& options) {
  // Declared before the pipes and therefore destroyed after them, also when an exception is
  // thrown.
  SigpipeBlock sigpipeBlock;
  std::vector<std::string> argumentCopies = command;
  argumentCopies.insert(argumentCopies.end(), options.arguments.begin(), options.arguments.end());
  std::string limitSetting;
  ChildPlan plan{{}, {}, &options, -1, -1, -1, {}, false};
  plan.environment = environmentCarrying(options, limitSetting);
  if (options.cpus) plan.pinned = chooseCpus(*options.cpus, plan.cpus);
  // Pointers are taken after the insert above, which may move the strings.
  for (std::string& argument : argumentCopies) plan.argv.push_back(argument.data());
  plan.argv.push_back(nullptr);

  Pipe stdinPipe, stdoutPipe, stderrPipe;
  if (options.input.kind() == Input::Kind::Pipe) plan.stdinFd = stdinPipe.read;
  if (options.output.kind == Output::Kind::Capture ||
      options.output.kind == Output::Kind::BrokenPipe) {
    plan.stdoutFd = stdoutPipe.write;
  }
  if (options.output.kind == Output::Kind::Descriptor) plan.stdoutFd = options.output.fd;
  if (!options.stderrToStdout) plan.stderrFd = stderrPipe.write;
  // For a broken pipe the read end must be gone before the fork, so that neither process holds a
  // reader; the write end stays open for the child to inherit.
  if (options.output.kind != Output::Kind::Capture) {
    stdoutPipe.closeRead();
    if (options.output.kind != Output::Kind::BrokenPipe) stdoutPipe.closeWrite();
  }

  pid_t child = ::fork();
  if (child < 0) fail("fork");
  if (child == 0) runChild(plan);

  // The parent gives up its copies of the child's ends. Holding the output write ends would keep
  // the reads below from reaching end of file, and holding the input read end would hide that the
  // child stopped reading.
  stdinPipe.closeRead();
  stdoutPipe.closeWrite();
  stderrPipe.closeWrite();
  if (options.input.kind() != Input::Kind::Pipe) stdinPipe.closeWrite();

  ProcessResult result;
  InputFeed input(options.input);
  // Empty input is closed at once, so the child sees end of file without a round of the loop.
  if (input.done()) stdinPipe.closeWrite();
  for (int fd : {stdinPipe.write, stdoutPipe.read, stderrPipe.read}) {
    if (fd >= 0) setNonBlocking(fd);
  }

  const auto deadline = std::chrono::steady_clock::now() + options.timeout;
  bool firstOutputSeen = false;
  // Runs until all three ends are closed, not until the child exits, so output still in the pipes
  // after its exit is collected.
  while (stdinPipe.write >= 0 || stdoutPipe.read >= 0 || stderrPipe.read >= 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Time is cut to whole milliseconds, so less than one left counts as expired. Output gathered
    // so far is kept, and the killed child is still reaped below.
    if (left.count() <= 0) {
      result.timedOut = true;
      ::kill(child, SIGKILL);
      break;
    }
    struct pollfd watched[3] = {
        {stdinPipe.write, POLLOUT, 0}, {stdoutPipe.read, POLLIN, 0}, {stderrPipe.read, POLLIN, 0}};
    int ready = ::poll(watched, 3, static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) fail("poll");
    // A timeout or an interrupted poll goes back to the top, where the remaining time is computed
    // afresh.
    if (ready <= 0) continue;
    // Any event counts, not just POLLOUT: when the reader is gone poll reports an error, and the
    // write in feed then turns it into EPIPE.
    if (watched[0].revents != 0 && !feed(stdinPipe.write, input, result.inputCut)) {
      stdinPipe.closeWrite();
    }
    // Until the first output is seen, one read at a time: the child has
    // written no more than that read and what the pipe holds.
    const bool awaitingOutput = options.onFirstOutput && !firstOutputSeen;
    if (watched[1].revents != 0 && !drain(stdoutPipe.read, result.out, awaitingOutput)) {
      stdoutPipe.closeRead();
    }
    // End of file without any output does not trigger the callback. Time spent in it counts
    // against the deadline.
    if (awaitingOutput && !result.out.empty()) {
      firstOutputSeen = true;
      options.onFirstOutput(child);
    }
    if (watched[2].revents != 0 && !drain(stderrPipe.read, result.err)) stderrPipe.closeRead();
  }

  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) fail("waitpid");
  }
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

// The timeout is tested first because a child killed for it normally also carries SIGKILL as its
// signal.
std::string describeEnd(const ProcessResult& result) {
  if (result.timedOut) return "timed out";
  if (result.signal != 0) {
    return "signal " + std::to_string(result.signal) + " (" + strsignal(result.signal) + ")";
  }
  return "exit " + std::to_string(result.exitStatus);
}

}  // namespace vemra32::e2e
