// vemra32_error_text: prints the system's text (os::errorText) for every
// errno name among its arguments, one a line, so that tests running the
// program on another system can expect that system's wording. An unknown
// name ends it with status 1.
#include <cerrno>
#include <cstdio>
#include <string_view>

#include "platform/os.h"

namespace {

struct NamedError {
  std::string_view name;
  int value;
};

constexpr NamedError Errors[] = {
    {"EACCES", EACCES},   {"EBADF", EBADF},   {"EINVAL", EINVAL}, {"EIO", EIO},
    {"EISDIR", EISDIR},   {"ENOENT", ENOENT}, {"ENOMEM", ENOMEM}, {"ENOSPC", ENOSPC},
    {"ENOTDIR", ENOTDIR}, {"EPIPE", EPIPE},
};

}  // namespace

int main(int argc, char** argv) {
  vemra32::os::prepareStandardStreams();
  for (int i = 1; i < argc; ++i) {
    std::string_view wanted = argv[i];
    const NamedError* found = nullptr;
    for (const NamedError& error : Errors) {
      if (error.name == wanted) found = &error;
    }
    if (found == nullptr) {
      std::fprintf(stderr, "unknown errno name: %s\n", argv[i]);
      return 1;
    }
    std::printf("%s\n", vemra32::os::errorText(found->value).c_str());
  }
  return 0;
}
