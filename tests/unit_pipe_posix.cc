#include <unistd.h>

#include <cerrno>

#include "tests/unit_pipe.h"

namespace vemra32::testing_support {

int openPipe(int ends[2]) { return ::pipe(ends) == 0 ? 0 : errno; }

}  // namespace vemra32::testing_support
