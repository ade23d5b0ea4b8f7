// The steps of a run once the input is read, in one place: decode the bytes
// as DOS text, order the records, write them. The program runs them through
// sortText, and so do the tests that compare it with the record tree.
#ifndef VEMRA32_FRONT_SORT_TEXT_H_
#define VEMRA32_FRONT_SORT_TEXT_H_

#include <cstddef>
#include <optional>

#include "common/settings.h"
#include "input/mapped_input.h"
#include "listing/output_stream.h"
#include "platform/thread_budget.h"

namespace vemra32 {

// Decodes `data[0, size)` in place (the input up to its Ctrl-Z), orders its
// records under `settings` and writes them to `out`; a failed write stays in
// `out`'s error. `budget` is the run's; every step takes the part of it that
// its work justifies. Once everything is written, the pages of `data` are
// given back (see discard), so its bytes are lost; the caller still frees it.
// Ends the process with status 255 when memory for the records runs out or
// the input is beyond the sizes the ordering handles.
// Returns 0, or EIO when the text changed while it was decoded (it is a view
// of a file that someone else rewrote), and then nothing is written.
int sortText(char* data, std::size_t size, const Settings& settings, ThreadBudget budget,
             OutputStream& out);

// sortText for a big file viewed in place, which someone else may change:
// its text ends at its first Ctrl-Z, which decoding finds, and the lines are
// written by writeCheckedLines, which asks mapped.unchanged() before each
// batch. Nullopt, with nothing written and the file's position where it
// stood, where the file is to be read instead: its text holds a carriage
// return (see MappedInput). Otherwise 0, or EIO when the text changed while it
// was decoded (then nothing is written) or while it was listed (then the
// lines written are those of the listing's batches before the change was
// seen).
// REQUIRES: `mapped` holds a view.
std::optional<int> sortViewedInput(MappedInput& mapped, const Settings& settings,
                                   ThreadBudget budget, OutputStream& out);

}  // namespace vemra32

#endif  // VEMRA32_FRONT_SORT_TEXT_H_
