// The program's tuning: every size threshold and sizing formula, the sizes at
// which work is cut into parts, handed to other threads, buffered, or asked of
// the system. None of them changes what the program writes, only how fast it
// runs and how much memory it takes. Each says the rule that gives its value;
// what the values cost and save on real machines is in docs/performance.md.
// Limits that are part of the behaviour (the line buffer, the key widths)
// are not here but beside the rules they belong to.
#ifndef VEMRA32_COMMON_TUNING_H_
#define VEMRA32_COMMON_TUNING_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace vemra32 {

// ---------------------------------------------------------------- threads

// More threads than this never pay on the memory-bound work of a sort.
inline constexpr std::size_t MaxThreads = 64;

// The work a step must have before a second thread pays: below that much
// a thread saves little time and costs a good deal of processor time, as
// starting it and faulting in its pages outweigh the work it takes over.
// From there on every WorkPerThread of work pays for one more. A record
// counts as RecordWork bytes, as many as a short line has.
inline constexpr std::size_t SecondThreadWork = std::size_t{12} << 20;
inline constexpr std::size_t WorkPerThread = std::size_t{3} << 20;
inline constexpr std::size_t RecordWork = 32;

// Below this many items a step stays on the calling thread: waking other
// threads costs more than sharing so little work saves.
inline constexpr std::size_t ParallelThreshold = std::size_t{1} << 15;

// Work cut for several threads is cut into this many parts a thread, so that
// parts of uneven cost even out among the threads.
inline constexpr std::size_t PartsPerThread = 4;

// A range of items that a thread takes at a time holds at least this many,
// so that taking it costs little beside its work.
inline constexpr std::size_t RangeGrain = 4096;

// The size of the ranges that `count` items are cut into for `threads`
// threads: about eight ranges a thread, so that a slow range is made up for
// by the others, of at least `least` items each.
constexpr std::size_t rangeSize(std::size_t count, std::size_t threads, std::size_t least) {
  return std::max(least, count / (8 * threads) + 1);
}

// A worker's stack: a task's deepest calls (introsort, the byte-key rounds)
// take a few KiB. A small stack keeps the address space a thread costs
// small, which matters under a limit on the address space.
inline constexpr std::size_t WorkerStackBytes = std::size_t{256} << 10;

// ---------------------------------------------------------------- memory

// Blocks smaller than this are not faulted in ahead nor given back page by
// page: a request a thread would cost more than it saves.
inline constexpr std::size_t PageRequestBytes = std::size_t{1} << 20;

// Threads that give pages back contend for the system's locks, so each one
// more saves less of the wait; up to eight still shorten it at little more
// processor time.
inline constexpr std::size_t MaxDiscardThreads = 8;

// A region that may grow (Windows reserves address space for it) reserves
// this many times its first size: four on 64-bit systems, where address
// space is plentiful; twice on 32-bit ones, where it is not.
inline constexpr std::size_t ReservationFactor = sizeof(void*) == 8 ? 4 : 2;

// One read or write call moves at most this many bytes: some systems refuse
// counts of 2 GiB and more, and the Windows runtime's counts are 32-bit.
inline constexpr std::size_t MaxCallBytes = std::size_t{1} << 30;

// ---------------------------------------------------------------- input

// Files are viewed (mapped) from this size on; a smaller one is read, which
// costs less than setting up, checking and tearing down a view. Above it, the
// fresh pages that a read fills cost more than the view: the view maps the
// system's cached pages of the file and takes no fresh memory for the text.
inline constexpr std::size_t MapMinimumBytes = std::size_t{1} << 17;

// The first bytes of a view that are looked at for carriage returns before
// the view is used: DOS text shows them at once.
inline constexpr std::size_t ViewHeadBytes = std::size_t{1} << 16;

// The room the text store grows by at least while a stream is read: a pipe
// delivers no more than this at a time, and growing by less would cost a
// call to the system for every few reads.
inline constexpr std::size_t MinimumRoom = std::size_t{1} << 16;

// Regular files at least this big are read by several threads at once, in
// pieces of ReadPieceBytes: each piece is one call's worth.
inline constexpr std::size_t ParallelReadBytes = std::size_t{1} << 22;
inline constexpr std::size_t ReadPieceBytes = std::size_t{1} << 22;

// Texts below this size are decoded on the calling thread; bigger ones in
// pieces of at least PieceBytes, PartsPerThread a thread.
inline constexpr std::size_t ParallelBytes = std::size_t{1} << 22;
inline constexpr std::size_t PieceBytes = std::size_t{1} << 20;

// ---------------------------------------------------------------- sorting

// Runs up to this size are sorted by comparison of their heads, and ties
// eight key bytes deeper at a time: a radix step costs a pass over 257
// counters.
inline constexpr std::size_t SmallRun = 256;

// Numeric runs up to this size are sorted by insertion in the stable radix
// sort: a radix pass costs a pass over 256 counters.
inline constexpr std::size_t StableSmallRun = 32;

// Numeric runs up to this size (256 KiB of entries, with as much room to
// move them to) are sorted by their remaining head bytes from the lowest, a
// pass each, within the core's own cache; bigger ones are first moved by
// their highest byte, so that their classes fit it.
inline constexpr std::size_t StableRadixRunEntries = std::size_t{1} << 14;

// Groups of equal keys below this size are put in input order by
// comparison; bigger ones by a radix sort of their offsets, whose counting
// passes cost about as much as sorting this many by comparison.
inline constexpr std::size_t SmallPlaceGroup = 256;

// The key bytes of a run's next heads are asked for this many entries before
// they are loaded: far enough ahead that they have arrived in time.
inline constexpr std::size_t HeadPrefetchDistance = 8;

// Room for the radix steps of a thread, kept for its next runs, in entries
// (256 KiB): little enough to stay in the core's own cache from run to
// run, and to cost little fresh memory, whose first touch is dear, on each of
// many threads. Bigger runs are grouped in place, which costs more per entry,
// but they are few.
inline constexpr std::size_t ThreadScratchEntries = std::size_t{1} << 14;

// The most parts a pass that idle threads share is cut into: enough for the
// threads that a memory-bound pass keeps busy.
inline constexpr std::size_t MaxSharedParts = 16;

// Buckets of at least this many entries are tasks of their own; smaller ones
// are taken in ranges of at least BucketRangeLeast buckets, so that a task's
// start costs little beside its work.
inline constexpr std::size_t OwnTask = 1024;
inline constexpr std::size_t BucketRangeLeast = 64;

// A bucket of `count` entries sorted on `threads` threads is big when it
// holds at least half a thread's share: sorted on one thread it would hold
// up the end, so its passes are shared. Never below ParallelThreshold, as
// shared passes of fewer entries cost more than they save.
constexpr std::size_t bigBucketEntries(std::size_t count, std::size_t threads) {
  return std::max(ParallelThreshold, count / (2 * threads));
}

// A bucket that is not big but holds a sixteenth as much, and at least
// OwnTask entries, is heavy: a task of its own, taken early, so that no
// thread is left with it at the end.
constexpr std::size_t heavyBucketEntries(std::size_t big) { return std::max(big / 16, OwnTask); }

// The digits of a radix step that are handed to other threads on a sort of
// `count` entries on `threads` threads: those of an eighth of a thread's
// share, and at least RangeGrain entries. On one thread none.
constexpr std::size_t handOnEntries(std::size_t count, std::size_t threads) {
  return threads == 1 ? SIZE_MAX : std::max(RangeGrain, count / (8 * threads));
}

// A group of `count` entries is split on all threads only when it holds more
// than half the entries: the parallel distribution costs several times the
// processor time of one thread's, and a smaller group split on one thread,
// while the others are split beside it, hardly delays the end.
constexpr std::size_t allThreadsGroupEntries(std::size_t count) {
  return std::max(count / 2 + 1, ParallelThreshold);
}

// A group of first key bytes of `count` byte-key entries sorted on
// `threads` threads is left whole, to be sorted as one big bucket, when it
// holds more than a thread's share: split on one thread, it would hold up
// the others. It is always big (bigBucketEntries).
constexpr std::size_t wholeGroupEntries(std::size_t count, std::size_t threads) {
  return std::max(ParallelThreshold, count / threads);
}

// A block of the parallel distribution: small enough that a block per class
// and task fits the core's cache, big enough to move as a whole.
inline constexpr std::size_t DistributionBlockBytes = 1024;

// Tasks that distribute `count` entries of `entryBytes` each into `classes`
// classes: no more than there are threads, and enough entries for each that
// most classes fill whole blocks (four each, on average).
constexpr std::size_t distributionTasks(std::size_t count, std::size_t entryBytes,
                                        std::size_t classes, std::size_t threads) {
  const std::size_t perTask = classes * (4 * DistributionBlockBytes / entryBytes);
  return std::clamp<std::size_t>(count / perTask, 1, threads);
}

// The pieces of a parallel merge sort of `count` items: one a thread, each
// of at least half ParallelThreshold items.
constexpr std::size_t mergeSortPieces(std::size_t count, std::size_t threads) {
  return std::min(threads, count / (ParallelThreshold / 2) + 1);
}

// A pass that checks an order in parallel looks whether another part has
// found it broken once every this many items: rarely enough that the shared
// flag costs nothing, often enough that a broken order stops it at once.
inline constexpr std::size_t OrderCheckStride = 4096;

// The '-p' search for the earliest tree record keeps one node per this many
// sorted positions and scans the positions of a part-covered block: the
// search stays a few dozen steps, and its nodes take a small part of the
// memory the entries take.
inline constexpr std::size_t EarliestBlockPositions = 32;

// The '-p' walk remembers the answers for this many ranges of sorted
// positions until a tree record is added: enough for the few ranges that
// the empty, one-byte and shared fields of a password file make, small
// enough to be searched by a scan.
inline constexpr std::size_t RememberedRanges = 8;

// ---------------------------------------------------------------- listing

// Output is assembled in batches of about BatchBytes, each cut into windows
// of about WindowBytes that are filled in parallel and written in order: a
// batch is one write call that keeps the output device busy, a window enough
// work for a thread.
inline constexpr std::size_t BatchBytes = std::size_t{1} << 22;
inline constexpr std::size_t WindowBytes = std::size_t{1} << 18;

// The batch of a listing on `threads` threads. On one thread a batch is
// assembled and then written by that thread, so a big one gains nothing: a
// batch of one window, filled again for every write, stays in the core's
// cache and takes few fresh pages, whose first touch costs more than the
// write calls it saves.
constexpr std::size_t batchBytes(std::size_t threads) {
  return threads == 1 ? WindowBytes : BatchBytes;
}

// Batches are assembled several at a time, a round of them in one parallel
// job, and then written in order: a job wakes the threads and waits for its
// slowest window, which on many threads costs about as much as assembling a
// batch. But each batch of room more is fresh memory, dear at its first
// touch, so a listing of `bytes` takes one batch a round for every 16 batches
// it has, up to MaxBatchesPerRound: only a listing with many rounds to save
// pays for the room. Three save nearly all a fourth would, at less memory.
// Room the sort left behind is not fresh: a round takes as many batches as
// it holds, up to three. One thread has no job to save: a batch a round.
inline constexpr std::size_t MaxBatchesPerRound = 3;
constexpr std::size_t batchesPerRound(std::size_t bytes, std::size_t threads) {
  if (threads == 1) return 1;
  return std::clamp<std::size_t>(bytes / (16 * BatchBytes), 1, MaxBatchesPerRound);
}

// Lines are measured in chunks of ChunkLines, in parallel, so that planning
// a batch steps over whole chunks instead of reading every line's length.
inline constexpr std::size_t ChunkLines = 256;

// A line is copied in moves of this many bytes where the buffer and the
// text leave room: one fixed-size move covers most lines.
inline constexpr std::size_t SpillBytes = 64;

// How many lines ahead a pass over sorted lines (the listing, the '-p' cut
// lengths) asks for a line's text: far enough that it has arrived when the
// line is read, near enough that it is still cached.
inline constexpr std::size_t PrefetchDistance = 32;

// The buffer of an output stream: one write call's worth for the listing,
// and a line's worth for a stream that writes what it is given at once
// (standard error).
inline constexpr std::size_t BufferBytes = std::size_t{1} << 20;
inline constexpr std::size_t UnbufferedBytes = 4096;

}  // namespace vemra32

#endif  // VEMRA32_COMMON_TUNING_H_
