// Reads a whole input into the text store, which the caller then decodes in
// place and which every record points into.
#ifndef VEMRA32_INPUT_INPUT_READER_H_
#define VEMRA32_INPUT_INPUT_READER_H_

#include "input/text_store.h"
#include "platform/thread_budget.h"

namespace vemra32 {

// Appends everything `fd` delivers to `store`, up to and not including the
// first `stopByte`; reading ends there. A regular file is read in pieces on
// the threads `budget` allows for its size. Returns 0, or the errno of the
// read that failed (ENOMEM when the store could not grow).
int readUntil(int fd, int stopByte, TextStore& store, ThreadBudget budget);

}  // namespace vemra32

#endif  // VEMRA32_INPUT_INPUT_READER_H_
