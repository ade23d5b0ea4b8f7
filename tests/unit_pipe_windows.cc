#include <fcntl.h>
#include <io.h>

#include <cerrno>

#include "tests/unit_pipe.h"

namespace vemra32::testing_support {

int openPipe(int ends[2]) { return ::_pipe(ends, 1 << 16, _O_BINARY) == 0 ? 0 : errno; }

}  // namespace vemra32::testing_support
