// The entry on POSIX systems: the arguments are the bytes the system gives.
#include <string_view>
#include <vector>

#include "front/start.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  return vemra32::startProgram(arguments);
}
