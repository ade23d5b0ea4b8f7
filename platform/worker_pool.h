// WorkerPool: the program's worker threads. They start on the first parallel
// job, wait blocked (not spinning) between jobs, and live until the process
// ends. A thread that cannot be started (no memory, a limit on address space
// or threads) is simply not used: jobs then run on fewer threads, at worst on
// the calling thread alone.
#ifndef VEMRA32_PLATFORM_WORKER_POOL_H_
#define VEMRA32_PLATFORM_WORKER_POOL_H_

#include <cstddef>

namespace vemra32 {

// The work of one job: run(context, task) for every task of the job.
using TaskFunction = void (*)(void* context, std::size_t task);

// How many threads (workers and the caller) take part in a job. Starts the
// workers the limit allows when they are not running yet.
std::size_t poolThreads();

// Lets at most `threads` threads (the caller included, so at least one, and
// at most one per processor the process may use) take part in the jobs that
// follow. Without a call, one thread per usable processor. More threads than the work can keep busy
// only cost processor time, so callers size jobs to their data.
void limitPoolThreads(std::size_t threads);

// Runs function(context, task) once for every task in [0, count), spread over
// the pool and the calling thread; returns when all have finished. Called
// from inside a task, it runs the tasks on the calling thread.
void runOnPool(std::size_t count, TaskFunction function, void* context);

}  // namespace vemra32

#endif  // VEMRA32_PLATFORM_WORKER_POOL_H_
